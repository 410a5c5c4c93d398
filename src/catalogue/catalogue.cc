#include "catalogue/catalogue.h"

#include <cassert>
#include <stdexcept>

namespace bigindex {

const CatalogueEntry& ArchiveCatalogue::Entry(int slot, int32_t entry) const {
  static const CatalogueEntry kEmpty;
  if (slot < 0 || slot >= kSlotCount || entry < 1 || entry > capacity_) {
    throw std::out_of_range("catalogue index out of range");
  }
  const std::vector<CatalogueEntry>& stored = entries_[slot];
  return static_cast<size_t>(entry) <= stored.size() ? stored[entry - 1] : kEmpty;
}

void ArchiveCatalogue::StoreSlot(int slot, const Bytes4& count_bytes,
                                 std::vector<CatalogueEntry> entries, NameArena names) {
  assert(slot >= 0 && slot < kSlotCount);
  assert(entries.size() <= static_cast<size_t>(capacity_));
  CountBytes[slot] = count_bytes;
  EntryCount[slot] = static_cast<int32_t>(entries.size());
  entries_[slot] = std::move(entries);
  names_[slot] = std::move(names);
}

void InitCatalogue(ArchiveCatalogue& catalogue) {
  catalogue.CountBytes = {};
  catalogue.EntryCount = {};
  catalogue.capacity_ = kInitialEntryCapacity;
  for (std::vector<CatalogueEntry>& slot : catalogue.entries_) slot.clear();
  for (NameArena& names : catalogue.names_) names = NameArena();
}

void EnsureEntryCapacity(ArchiveCatalogue& catalogue, int32_t count) {
  if (count > catalogue.capacity_) catalogue.capacity_ = count;
}

std::optional<int32_t> DecodeBigEndian(std::span<const uint8_t, 4> bytes) {
  const uint32_t value = LoadBigEndian32(bytes);
  if (value > 0x7FFFFFFFu) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace bigindex
