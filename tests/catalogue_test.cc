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

TEST(CatalogueTest, StartsEmptyWithCapacity200) {
  ArchiveCatalogue catalogue;
  InitCatalogue(catalogue);
  EXPECT_EQ(catalogue.EntryCapacity(), 200);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    EXPECT_EQ(catalogue.EntryCount[slot], 0);
    EXPECT_EQ(catalogue.CountBytes[slot], (Bytes4{}));
    const CatalogueEntry& last = catalogue.Entry(slot, 200);
    EXPECT_TRUE(last.EntryName.empty());
    EXPECT_FALSE(last.Compressed);
    EXPECT_EQ(last.OffsetBytes, (Bytes4{}));
  }
  EXPECT_THROW(catalogue.Entry(1, 201), std::out_of_range);
  EXPECT_THROW(catalogue.Entry(1, 0), std::out_of_range);
}

TEST(CatalogueTest, CapacityGrowsForAllSlotsAndNeverShrinks) {
  ArchiveCatalogue catalogue;
  InitCatalogue(catalogue);
  EnsureEntryCapacity(catalogue, 150);
  EnsureEntryCapacity(catalogue, 200);
  EXPECT_EQ(catalogue.EntryCapacity(), 200);

  catalogue.StoreSlot(3, {0, 0, 0, 120}, Entries(120, 1000));
  EnsureEntryCapacity(catalogue, 500);
  EnsureEntryCapacity(catalogue, 180);
  EXPECT_EQ(catalogue.EntryCapacity(), 500);
  EXPECT_EQ(catalogue.EntryCount[3], 120);
  EXPECT_EQ(catalogue.Entry(3, 120).Offset, 1119);
  EXPECT_EQ(catalogue.Entry(3, 121).Offset, 0);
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
  EXPECT_EQ(StoreBigEndian24(0xAB1234F6u), three);
  EXPECT_EQ(StoreLittleEndian24(0xABF63412u), three);
}

}  // namespace
}  // namespace bigindex
