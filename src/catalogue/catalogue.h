#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_order.h"
#include "catalogue/name_arena.h"

namespace bigindex {

// Archive slots 1 to 98 stand for zdata_01.big to zdata_98.big; slot 0 exists
// and is never filled, so that a slot number indexes the arrays directly.
inline constexpr int kFirstSlot = 1;
inline constexpr int kLastSlot = 98;
inline constexpr int kSlotCount = kLastSlot + 1;
inline constexpr int32_t kInitialEntryCapacity = 200;

using Bytes4 = std::array<uint8_t, 4>;
using Bytes3 = std::array<uint8_t, 3>;

// One directory entry. The raw fields hold the archive's big-endian bytes as
// stored, which the index writers copy without decoding them again.
struct CatalogueEntry {
  Bytes4 OffsetBytes{};
  Bytes4 SizeBytes{};
  bool Compressed = false;
  Bytes3 UnpackedSizeBytes{};
  int32_t NameHash = 0;
  int32_t Offset = 0;
  int32_t Size = 0;
  // The name bytes as stored in the directory, without the terminating zero
  // byte. Once stored in a catalogue, they live in its slot's name arena.
  // Last, so that no padding is needed: a run holds every entry of the folder.
  std::string_view EntryName;
};

// The in-memory record of every archive's directory during a run. The entry
// capacity is one number shared by all slots: every slot answers for entries 1
// to the capacity, the ones above its own count being empty. Only the entries
// actually stored take memory.
struct ArchiveCatalogue {
  std::array<Bytes4, kSlotCount> CountBytes{};
  std::array<int32_t, kSlotCount> EntryCount{};

  int32_t EntryCapacity() const { return capacity_; }

  // REQUIRES: 0 <= slot < kSlotCount and 1 <= entry <= EntryCapacity().
  const CatalogueEntry& Entry(int slot, int32_t entry) const;

  // Fills one slot with its count bytes and its entries, replacing what the
  // slot held. Each entry's name lies in names or in storage that outlives the
  // catalogue. REQUIRES: entries.size() <= EntryCapacity().
  void StoreSlot(int slot, const Bytes4& count_bytes, std::vector<CatalogueEntry> entries,
                 NameArena names = {});

 private:
  friend void InitCatalogue(ArchiveCatalogue& catalogue);
  friend void EnsureEntryCapacity(ArchiveCatalogue& catalogue, int32_t count);

  int32_t capacity_ = kInitialEntryCapacity;
  std::array<std::vector<CatalogueEntry>, kSlotCount> entries_;
  std::array<NameArena, kSlotCount> names_;
};

// Empties every slot and sets the entry capacity back to 200.
void InitCatalogue(ArchiveCatalogue& catalogue);

// Raises the shared entry capacity to count when it is below it; never shrinks.
void EnsureEntryCapacity(ArchiveCatalogue& catalogue, int32_t count);

// The value of four big-endian bytes, or nothing when it is 2^31 or more and so
// does not fit the signed 32-bit numbers of the data model.
std::optional<int32_t> DecodeBigEndian(std::span<const uint8_t, 4> bytes);

}  // namespace bigindex
