// Arbitrary bytes as an archive, through the reader and both index writers.
// Every input must end as complete index images or as an Error that names the
// archive; anything else (a crash, a sanitizer report, another exception, a
// read outside the file, an image of the wrong length) is a finding.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "archive/big_reader.h"
#include "index/bh_writer.h"
#include "index/fat_writer.h"
#include "platform/error.h"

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

  void ReadAt(uint64_t offset, std::span<uint8_t> out) const override {
    Require(Inside(offset, out.size()));
    for (size_t i = 0; i < out.size(); ++i) {
      const uint64_t position = offset + i;
      out[i] = position < bytes_.size() ? bytes_[position] : FillerAt(position);
    }
  }

  void WillNeed(std::span<const Range> ranges) const override {
    for (const Range& range : ranges) Require(Inside(range.offset, range.length));
  }

 private:
  bool Inside(uint64_t offset, uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  std::span<const uint8_t> bytes_;
  uint64_t size_;
};

void CheckArchive(const InputFile& file) {
  bigindex::ArchiveCatalogue catalogue;
  bigindex::InitCatalogue(catalogue);
  try {
    bigindex::ReadBig(file, kName, catalogue, kSlot);
  } catch (const bigindex::Error& error) {
    const std::string_view message = error.what();
    Require(message.starts_with(kName) && message.size() > kName.size() + 2);
    Require(catalogue.EntryCount[kSlot] == 0);
    return;
  }
  const uint64_t count = uint64_t(catalogue.EntryCount[kSlot]);
  Require(bigindex::WriteBh(catalogue, kSlot).size() == 16 + 8 * count);
  Require(bigindex::WriteFat(catalogue).size() == 1612 + 12 * count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  CheckArchive(InputFile(bytes, size));
  CheckArchive(InputFile(bytes, std::max<uint64_t>(size, kLargeFileBytes)));
  return 0;
}
