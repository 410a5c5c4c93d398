#include "archive/cut_short.h"

#include "archive/big_layout.h"

namespace bigindex {

std::optional<std::string> DescribeCutShort(const ArchiveCatalogue& catalogue, int slot,
                                            uint64_t file_size) {
  if (file_size > 0 && file_size < kBigLeastArchiveBytes) {
    return "is only " + std::to_string(file_size) +
           " bytes long, too short to hold a directory, so it is indexed with no entries";
  }
  for (int32_t n = 1; n <= catalogue.EntryCount[slot]; ++n) {
    const CatalogueEntry& entry = catalogue.Entry(slot, n);
    const uint64_t end = uint64_t(entry.Offset) + uint64_t(entry.Size);
    if (entry.Size == 0 || end <= file_size) continue;
    return "is cut short: entry " + std::to_string(n) + " needs " + std::to_string(entry.Size) +
           " bytes from byte " + std::to_string(entry.Offset) + ", but the file ends " +
           std::to_string(end - file_size) + " bytes before their end";
  }
  return std::nullopt;
}

}  // namespace bigindex
