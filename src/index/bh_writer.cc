#include "index/bh_writer.h"

#include "index/byte_image.h"
#include "index/index_layout.h"

namespace bigindex {

std::vector<uint8_t> WriteBh(const ArchiveCatalogue& catalogue, int slot) {
  const int32_t count = catalogue.EntryCount[slot];
  const uint32_t length = uint32_t(kBhHeaderBytes + kBhEntryBytes * size_t(count));
  ByteImage image(length);
  image.Append({0x42, 0x49, 0x4E, 0x46});
  image.AppendLittleEndian32(length);
  image.Append(catalogue.CountBytes[slot]);
  image.AppendBigEndian32(length);
  for (int32_t k = 1; k <= count; ++k) {
    const CatalogueEntry& entry = catalogue.Entry(slot, k);
    image.Append(entry.OffsetBytes);
    image.Append(entry.SizeBytes);
  }
  return image.Finish();
}

}  // namespace bigindex
