#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_order.h"

namespace bigindex {
namespace {

std::vector<CatalogueEntry> Entries(int count, int32_t offset_base) {
  std::vector<CatalogueEntry> entries(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) entries[size_t(i)].Offset = offset_base + i;
  return entries;
}

// The writers ask every slot for entries up to the shared capacity, most of
// which no slot stores: those read empty, from no slot's storage, and an
// entry outside the capacity (entry 0 among them) is refused, never read.
TEST(CatalogueTest, EntriesNoSlotStoresReadEmptyAndNoneOutsideTheCapacity) {
  ArchiveCatalogue catalogue;
  InitCatalogue(catalogue);
  catalogue.StoreSlot(4, {0, 0, 0, 2}, Entries(2, 10));
  const int32_t capacity = catalogue.EntryCapacity();
  for (int slot = 0; slot < kSlotCount; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(catalogue.EntryCount[slot], slot == 4 ? 2 : 0);
    EXPECT_EQ(catalogue.CountBytes[slot], slot == 4 ? (Bytes4{0, 0, 0, 2}) : (Bytes4{}));
    const CatalogueEntry& last = catalogue.Entry(slot, capacity);
    EXPECT_TRUE(last.EntryName.empty());
    EXPECT_FALSE(last.Compressed);
    EXPECT_EQ(last.OffsetBytes, (Bytes4{}));
    EXPECT_EQ(catalogue.Entry(slot, 3).Offset, 0);
    EXPECT_THROW(catalogue.Entry(slot, capacity + 1), std::out_of_range);
    EXPECT_THROW(catalogue.Entry(slot, 0), std::out_of_range);
  }
  EXPECT_EQ(catalogue.Entry(4, 2).Offset, 11);
}

// Archives come in slot order, large and small mixed: a smaller archive
// stored after a larger one must leave every entry of the larger one where
// the writers will ask for it.
TEST(CatalogueTest, ASmallerSlotStoredAfterALargerOneLeavesItWhole) {
  ArchiveCatalogue catalogue;
  InitCatalogue(catalogue);
  EnsureEntryCapacity(catalogue, 500);
  catalogue.StoreSlot(3, {0, 0, 1, 0xF4}, Entries(500, 1000));
  EnsureEntryCapacity(catalogue, 180);
  catalogue.StoreSlot(4, {0, 0, 0, 180}, Entries(180, 7));
  EXPECT_EQ(catalogue.EntryCount[3], 500);
  for (int32_t n = 1; n <= 500; ++n) ASSERT_EQ(catalogue.Entry(3, n).Offset, 999 + n) << n;
  EXPECT_EQ(catalogue.Entry(4, 180).Offset, 186);
  EXPECT_EQ(catalogue.Entry(4, 181).Offset, 0);
  EXPECT_EQ(catalogue.Entry(97, 500).Offset, 0);
}

TEST(CatalogueTest, InitEmptiesAFilledCatalogue) {
  ArchiveCatalogue catalogue;
  EnsureEntryCapacity(catalogue, 300);
  catalogue.StoreSlot(5, {0, 0, 1, 0x2C}, Entries(300, 7));
  InitCatalogue(catalogue);
  EXPECT_EQ(catalogue.EntryCapacity(), 200);
  EXPECT_EQ(catalogue.EntryCount[5], 0);
  EXPECT_EQ(catalogue.Entry(5, 1).Offset, 0);
}

// The names of an archive are read into an arena that then moves into the
// catalogue, and the catalogue itself may move: every view must still hold
// its bytes, whatever block a name landed in.
TEST(CatalogueTest, NamesSurviveTheMovesOfTheirArenaAndCatalogue) {
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i)
    expected.push_back("data/item_" + std::string(size_t(i % 50), 'x'));
  expected[0] = "";
  expected[1500] = std::string(40000, 'L');
  NameArena names;
  std::vector<CatalogueEntry> entries(expected.size());
  for (size_t i = 0; i < expected.size(); ++i) entries[i].EntryName = names.Store(expected[i]);

  ArchiveCatalogue filled;
  EnsureEntryCapacity(filled, 3000);
  filled.StoreSlot(9, {0, 0, 0x0B, 0xB8}, std::move(entries), std::move(names));
  const ArchiveCatalogue catalogue = std::move(filled);
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(catalogue.Entry(9, int32_t(i + 1)).EntryName, expected[i]) << i;
  }
}

TEST(CatalogueTest, DecodeBigEndian) {
  struct Case {
    Bytes4 bytes;
    std::optional<int32_t> value;
  };
  const Case cases[] = {
      {{0x00, 0x00, 0x01, 0x2C}, 300},          {{0x00, 0x01, 0x00, 0x00}, 65536},
      {{0x7F, 0xFF, 0xFF, 0xFF}, 2147483647},   {{0x80, 0x00, 0x00, 0x00}, std::nullopt},
      {{0xFF, 0xFF, 0xFF, 0xFF}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeBigEndian(c.bytes), c.value);
}

TEST(ByteOrderTest, LoadsAndStoresBothOrdersIn32And24Bits) {
  const Bytes4 four = {0x12, 0x34, 0x56, 0xF8};
  const Bytes3 three = {0x12, 0x34, 0xF6};
  EXPECT_EQ(LoadBigEndian32(four), 0x123456F8u);
  EXPECT_EQ(LoadLittleEndian32(four), 0xF8563412u);
  EXPECT_EQ(LoadBigEndian24(three), 0x1234F6u);
  EXPECT_EQ(LoadLittleEndian24(three), 0xF63412u);
  EXPECT_EQ(StoreBigEndian32(0x123456F8u), four);
  EXPECT_EQ(StoreLittleEndian32(0xF8563412u), four);
  // A 24-bit store keeps the low three bytes.
  EXPECT_EQ(StoreLittleEndian24(0xABF63412u), three);
}

}  // namespace
}  // namespace bigindex
