/*
 * Compares the entries read into a catalogue slot with the file's size and reports the first
 * shortfall as a warning.
 */
#include "archive/cut_short.h"

#include "archive/big_layout.h"

namespace bigindex {

std::optional<Message> DescribeCutShort(const ArchiveCatalogue& catalogue, int slot,
                                        uint64_t file_size) {
  // A 0-byte file gets no warning here.
  if (file_size > 0 && file_size < kBigLeastArchiveBytes)
    return Message{MessageCode::archive_too_short, {.size = file_size}};
  for (int32_t n = 1; n <= catalogue.EntryCount[slot]; ++n) {
    const CatalogueEntry& entry = catalogue.Entry(slot, n);
    // E.g. offset 100 and size 50 in a 120-byte file give end 150, so missing is 30.
    const uint64_t end = uint64_t(entry.Offset) + uint64_t(entry.Size);
    if (entry.Size == 0 || end <= file_size) continue;
    return Message{MessageCode::archive_cut_short,
                   {.entry = uint64_t(n),
                    .byte = uint64_t(entry.Offset),
                    .needed = uint64_t(entry.Size),
                    .missing = end - file_size}};
  }
  return std::nullopt;
}

}  // namespace bigindex
