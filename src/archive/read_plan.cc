/*
 * Joins offset-sorted wanted ranges into a few long reads and issues them a batch at a time. For
 * each next range, BatchReader either stretches its last read over it, when Joins allows, or
 * starts a new read. Flush lays a batch's reads end to end in the shared buffer, reads them with
 * one ReadMany call and hands each range its slice.
 */
#include "archive/read_plan.h"

#include <algorithm>
#include <vector>

namespace bigindex {
namespace {

// The longest read that ranges are joined into.
constexpr uint64_t kLongestReadBytes = 512 * 1024;
// A batch ends at this many reads or once it holds this many bytes.
constexpr size_t kBatchReads = 256;
constexpr uint64_t kBatchBytes = 4 << 20;

// One read of a batch: the ranges [first, end) of the sorted list.
struct JoinedRead {
  uint64_t offset;
  uint64_t length;
  size_t first;
  size_t end;
};

// A range joins the read before it when no more than gap bytes lie between.
bool Joins(const JoinedRead& read, const WantedBytes& range, uint64_t gap) {
  // Both tests use the farther end, so a range lying inside the read never shrinks it; e.g. read
  // [0, 100) with a gap of 4096 takes a range at 4000 of length 200, which makes [0, 4200).
  const uint64_t end = std::max(read.offset + read.length, range.offset + range.length);
  return range.offset <= read.offset + read.length + gap && end - read.offset <= kLongestReadBytes;
}

class BatchReader {
 public:
  BatchReader(const RandomAccessFile& file, std::span<const WantedBytes> sorted,
              const std::function<void(size_t, std::span<const uint8_t>)>& take,
              std::vector<uint8_t>& buffer)
      : file_(file), sorted_(sorted), take_(take), gap_(file.ReadThroughBytes()), buffer_(buffer) {}

  void Add(size_t index) {
    const WantedBytes& range = sorted_[index];
    if (!reads_.empty() && Joins(reads_.back(), range, gap_)) {
      JoinedRead& read = reads_.back();
      const uint64_t end = std::max(read.offset + read.length, range.offset + range.length);
      // Only the stretch is counted, so overlapping ranges add their bytes once: read [0, 100)
      // joined by [80, 150) adds 50.
      bytes_ += end - (read.offset + read.length);
      read.length = end - read.offset;
      read.end = index + 1;
      return;
    }
    // Only a new read can flush, so a batch always ends between reads, never in the middle of a
    // joined read.
    if (reads_.size() == kBatchReads || bytes_ >= kBatchBytes) Flush();
    reads_.push_back({range.offset, range.length, index, index + 1});
    bytes_ += range.length;
  }

  void Flush() {
    if (reads_.empty()) return;
    buffer_.resize(bytes_);
    requests_.clear();
    uint64_t at = 0;
    for (const JoinedRead& read : reads_) {
      requests_.push_back({read.offset, std::span(buffer_).subspan(at, read.length)});
      at += read.length;
    }
    file_.ReadMany(requests_);
    for (size_t k = 0; k < reads_.size(); ++k) {
      for (size_t i = reads_[k].first; i < reads_[k].end; ++i) {
        // A range's slice starts at its offset less its read's offset, and it lies inside the read
        // because joining made the read cover it.
        take_(i, requests_[k].out.subspan(sorted_[i].offset - reads_[k].offset, sorted_[i].length));
      }
    }
    reads_.clear();
    bytes_ = 0;
  }

 private:
  const RandomAccessFile& file_;
  std::span<const WantedBytes> sorted_;
  const std::function<void(size_t, std::span<const uint8_t>)>& take_;
  const uint64_t gap_;
  std::vector<JoinedRead> reads_;
  uint64_t bytes_ = 0;
  std::vector<uint8_t>& buffer_;
  std::vector<RandomAccessFile::ReadRequest> requests_;
};

}  // namespace

void ReadWanted(const RandomAccessFile& file, std::span<const WantedBytes> sorted,
                const std::function<void(size_t, std::span<const uint8_t>)>& take,
                std::vector<uint8_t>& buffer) {
  BatchReader batch(file, sorted, take, buffer);
  for (size_t i = 0; i < sorted.size(); ++i) batch.Add(i);
  batch.Flush();
}

}  // namespace bigindex
