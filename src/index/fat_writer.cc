#include "index/fat_writer.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "base/error.h"
#include "catalogue/slot_names.h"
#include "index/byte_image.h"
#include "index/index_layout.h"

namespace bigindex {
namespace {

constexpr uint64_t kMaxFatBytes = 0x7FFFFFFF;

struct FixedSize {
  std::string_view prefix;
  uint32_t size;
};

// Tried in order; the first matching prefix decides. "m228__morph..." is the
// exception to "m228" and keeps its unpacked size.
constexpr FixedSize kFixedSizes[] = {
    {"m432", 0x6FA0}, {"m495", 0x6FA0}, {"m222", 0xEE90}, {"m44_", 0x8790},
    {"m43_", 0x7320}, {"m723", 0xF1C0}, {"m316", 0x6560},
};

int64_t TotalEntries(const ArchiveCatalogue& catalogue) {
  int64_t total = 0;
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) total += catalogue.EntryCount[slot];
  return total;
}

// A slot's archive name, padded with zero bytes to its row.
std::array<uint8_t, kFatRowBytes> NameRow(int slot) {
  const std::string name = ArchiveName(slot);
  std::array<uint8_t, kFatRowBytes> row{};
  std::copy(name.begin(), name.end(), row.begin());
  return row;
}

}  // namespace

Bytes4 RecordSizeField(const CatalogueEntry& entry) {
  if (entry.Compressed) return CompressedSizeField(entry);
  return StoreLittleEndian32(LoadBigEndian32(entry.SizeBytes));
}

Bytes4 CompressedSizeField(const CatalogueEntry& entry) {
  const std::string_view name = entry.EntryName;
  const std::string_view prefix = name.substr(0, 4);
  const Bytes4 unpacked_size = StoreLittleEndian32(LoadBigEndian24(entry.UnpackedSizeBytes));
  if (prefix == "m228")
    return name.substr(4, 7) == "__morph" ? unpacked_size : StoreLittleEndian32(0x12890);
  for (const FixedSize& fixed : kFixedSizes) {
    if (prefix == fixed.prefix) return StoreLittleEndian32(fixed.size);
  }
  return unpacked_size;
}

uint64_t CheckFatLength(int64_t total) {
  const uint64_t length = kFatRecordsStart + kFatRecordBytes * uint64_t(total) + kFatEndMarkerBytes;
  if (length > kMaxFatBytes) {
    throw Error(MessageCode::table_too_large,
                {.count = uint64_t(total), .limit = uint64_t(kMaxFatBytes), .size = length});
  }
  return length;
}

std::vector<uint8_t> WriteFat(const ArchiveCatalogue& catalogue) {
  const int64_t total = TotalEntries(catalogue);
  const uint64_t length = CheckFatLength(total);
  ByteImage image(length);
  image.Append({0x42, 0x46, 0x41, 0x54, 0x62, 0x2C, 0x02, 0x00, 0x63, 0x00, 0x00, 0x00});
  for (int row = 0; row <= kLastSlot; ++row) image.Append(NameRow(row));
  image.Append({0xFF, 0xFF, 0xFF, 0xFF, 0x0C, 0x00, 0x00, 0x00});
  image.AppendLittleEndian32(uint32_t(total));
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    for (int32_t n = 1; n <= catalogue.EntryCount[slot]; ++n) {
      const CatalogueEntry& entry = catalogue.Entry(slot, n);
      image.AppendLittleEndian32(uint32_t(entry.NameHash));
      const auto index = StoreLittleEndian24(uint32_t(n - 1));
      image.Append({index[0], index[1], index[2],
                    uint8_t(slot | (entry.Compressed ? kFatCompressedBit : 0))});
      image.Append(RecordSizeField(entry));
    }
  }
  image.Append({0xFF, 0xFF, 0xFF, 0xFF});
  return image.Finish();
}

}  // namespace bigindex
