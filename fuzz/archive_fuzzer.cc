// Arbitrary bytes as an archive, through the reader and both index writers,
// and as an index file on disk, through the comparison of --check. Every input
// must end as complete index images or as an Error that names the archive,
// and as a comparison that finds a difference exactly when there is one;
// anything else (a crash, a sanitizer report, another exception, a
// read outside the file, an image of the wrong length) is a finding.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "archive/big_reader.h"
#include "base/error.h"
#include "index/bh_writer.h"
#include "index/fat_writer.h"
#include "index/index_check.h"

namespace {

using bigindex::RandomAccessFile;

// The highest slot: its number sets most bits of the slot byte in fifa.fat.
constexpr int kSlot = 98;
constexpr std::string_view kName = "zdata_98.big";

void Require(bool condition) {
  if (!condition) std::abort();
}

// Truncated downloads and damaged copies of real archives are large files,
// where a count may be as large as the length allows. So each input is read
// twice: as a file of its own length, and as the first bytes of a file of
// 256 MiB whose rest is never stored. That rest is 0xFF with a zero every 16
// bytes, so that any record in it is broken and any name ends soon: the
// reader must stop at the first such record without having allocated for
// the count (the fuzzer's malloc limit is far below what a count can ask).
constexpr uint64_t kLargeFileBytes = uint64_t{1} << 28;

uint8_t FillerAt(uint64_t position) { return position % 16 == 15 ? 0x00 : 0xFF; }

// The input as a file. The reader promises never to ask for bytes past its
// end, so such a read is a finding, not an error.
class InputFile final : public RandomAccessFile {
 public:
  InputFile(std::span<const uint8_t> bytes, uint64_t size) : bytes_(bytes), size_(size) {}

  uint64_t Size() const override { return size_; }
  bool Unchanged() const override { return true; }

  void ReadAt(uint64_t offset, std::span<uint8_t> out) const override {
    Require(Inside(offset, out.size()));
    for (size_t i = 0; i < out.size(); ++i) {
      const uint64_t position = offset + i;
      out[i] = position < bytes_.size() ? bytes_[position] : FillerAt(position);
    }
  }

 private:
  bool Inside(uint64_t offset, uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  std::span<const uint8_t> bytes_;
  uint64_t size_;
};

// --check compares each index file found on disk with the image a run would
// write: any bytes may stand there, here the input's own.
void CheckComparison(bigindex::IndexKind kind, const std::vector<uint8_t>& image,
                     std::span<const uint8_t> on_disk) {
  const auto head = on_disk.first(std::min(on_disk.size(), image.size()));
  const bool same = std::equal(on_disk.begin(), on_disk.end(), image.begin(), image.end());
  Require(bigindex::DescribeDifference(kind, image, head, on_disk.size()).has_value() != same);
}

// Reads the file as an archive and writes its index images; compares them
// with on_disk when it is given.
void CheckArchive(const InputFile& file, std::optional<std::span<const uint8_t>> on_disk) {
  bigindex::ArchiveCatalogue catalogue;
  bigindex::InitCatalogue(catalogue);
  bigindex::ReadBuffers buffers;
  try {
    bigindex::ReadBig(file, kName, catalogue, kSlot, buffers);
  } catch (const bigindex::Error& error) {
    const std::string_view message = error.what();
    Require(message.starts_with(kName) && message.size() > kName.size() + 2);
    Require(catalogue.EntryCount[kSlot] == 0);
    return;
  }
  const uint64_t count = uint64_t(catalogue.EntryCount[kSlot]);
  const std::vector<uint8_t> bh = bigindex::WriteBh(catalogue, kSlot);
  const std::vector<uint8_t> fat = bigindex::WriteFat(catalogue);
  Require(bh.size() == 16 + 8 * count);
  Require(fat.size() == 1612 + 12 * count);
  if (!on_disk) return;
  CheckComparison(bigindex::IndexKind::kBh, bh, *on_disk);
  CheckComparison(bigindex::IndexKind::kFat, fat, *on_disk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  CheckArchive(InputFile(bytes, size), bytes);
  CheckArchive(InputFile(bytes, std::max<uint64_t>(size, kLargeFileBytes)), std::nullopt);
  return 0;
}
