/*
 * Pins the bytes WriteBh and WriteFat produce for small catalogues built with StoreSlot, and the
 * size CompressedSizeField gives compressed FAT records. A BH image is a 16-byte header followed
 * by 8 bytes per entry of one slot, copying each entry's stored offset and size bytes unchanged. A
 * FAT image is a fixed 1612-byte table with 12-byte records placed before its closing four-byte
 * marker. Records go slot by slot and, within a slot, in entry order.
 */
#include <gtest/gtest.h>

#include "base/byte_order.h"
#include "base/error.h"
#include "index/bh_writer.h"
#include "index/fat_writer.h"
#include "support/byte_edits.h"

namespace bigindex {
namespace {

using ByteVector = std::vector<uint8_t>;
using testing::Slice;

// Fills a slot with count entries whose offset and size bytes differ per entry.
void FillSlot(ArchiveCatalogue& catalogue, int slot, int32_t count) {
  // Entry k gets offset 0x01000000 + k and size 0x00020000 + k as big-endian bytes, so the first
  // and last entries can be told apart for any count. Capacity is raised to the count before the
  // slot is stored.
  std::vector<CatalogueEntry> entries(static_cast<size_t>(count));
  for (int32_t k = 1; k <= count; ++k) {
    entries[size_t(k - 1)].OffsetBytes = StoreBigEndian32(0x01000000u + uint32_t(k));
    entries[size_t(k - 1)].SizeBytes = StoreBigEndian32(0x00020000u + uint32_t(k));
  }
  EnsureEntryCapacity(catalogue, count);
  catalogue.StoreSlot(slot, StoreBigEndian32(uint32_t(count)), std::move(entries));
}

TEST(BhWriterTest, ImagesForZeroThreeAnd4094Entries) {
  struct Case {
    int32_t count;
    ByteVector header;
  };
  // The header holds the length 16 + 8 * count twice, little-endian at byte 4 and big-endian at
  // byte 12, with the count big-endian at byte 8. For 4094 entries the length is 32768 = 0x8000,
  // and for 5000 entries it is 40016 = 0x9C50.
  const Case cases[] = {
      {0, {0x42, 0x49, 0x4E, 0x46, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10}},
      {3, {0x42, 0x49, 0x4E, 0x46, 0x28, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0x28}},
      {4094, {0x42, 0x49, 0x4E, 0x46, 0x00, 0x80, 0, 0, 0, 0, 0x0F, 0xFE, 0, 0, 0x80, 0}},
      {5000, {0x42, 0x49, 0x4E, 0x46, 0x50, 0x9C, 0, 0, 0, 0, 0x13, 0x88, 0, 0, 0x9C, 0x50}},
  };
  for (const Case& c : cases) {
    ArchiveCatalogue catalogue;
    FillSlot(catalogue, 9, c.count);
    const ByteVector image = WriteBh(catalogue, 9);
    ASSERT_EQ(image.size(), 16 + 8 * size_t(c.count));
    EXPECT_EQ(Slice(image, 0, 16), c.header) << c.count;
    if (c.count == 0) continue;
    EXPECT_EQ(Slice(image, 16, 8), (ByteVector{1, 0, 0, 1, 0, 2, 0, 1}));
    const uint32_t last = uint32_t(c.count);
    const Bytes4 offset = StoreBigEndian32(0x01000000u + last);
    const Bytes4 size = StoreBigEndian32(0x00020000u + last);
    ByteVector tail(offset.begin(), offset.end());
    tail.insert(tail.end(), size.begin(), size.end());
    EXPECT_EQ(Slice(image, image.size() - 8, 8), tail) << c.count;
  }
}

TEST(BhWriterTest, CopiesTheRawBytesWhateverTheyHold) {
  ArchiveCatalogue catalogue;
  std::vector<CatalogueEntry> entries(1);
  entries[0].OffsetBytes = {0xDE, 0xAD, 0xBE, 0xEF};
  entries[0].SizeBytes = {0x00, 0x00, 0x00, 0x00};
  catalogue.StoreSlot(1, {0, 0, 0, 1}, entries);
  EXPECT_EQ(Slice(WriteBh(catalogue, 1), 16, 8), (ByteVector{0xDE, 0xAD, 0xBE, 0xEF, 0, 0, 0, 0}));
}

CatalogueEntry Plain(std::string_view name, int32_t hash, Bytes4 size) {
  CatalogueEntry entry;
  entry.EntryName = name;
  entry.NameHash = hash;
  entry.SizeBytes = size;
  return entry;
}

CatalogueEntry Packed(std::string_view name, Bytes3 unpacked) {
  CatalogueEntry entry = Plain(name, -1, {0, 0, 0, 9});
  entry.Compressed = true;
  entry.UnpackedSizeBytes = unpacked;
  return entry;
}

// With no slots the table is a 12-byte header, then 99 name rows of 16 bytes padded with zero
// bytes, then 16 closing bytes. Bytes 1604 to 1607 of those closing bytes hold the record count,
// zero here, and the last four 0xFF bytes are the end marker.
TEST(FatWriterTest, EmptyCatalogueGivesTheFixedTable) {
  ArchiveCatalogue catalogue;
  const ByteVector fat = WriteFat(catalogue);
  ASSERT_EQ(fat.size(), 1612u);
  EXPECT_EQ(Slice(fat, 0, 12),
            (ByteVector{0x42, 0x46, 0x41, 0x54, 0x62, 0x2C, 0x02, 0x00, 0x63, 0, 0, 0}));
  const std::string row0(fat.begin() + 12, fat.begin() + 28);
  EXPECT_EQ(row0, std::string("zdata_00.big\0\0\0\0", 16));
  EXPECT_EQ(Slice(fat, 12 + 16 * 10, 12),
            ByteVector({'z', 'd', 'a', 't', 'a', '_', '1', '0', '.', 'b', 'i', 'g'}));
  EXPECT_EQ(Slice(fat, 12 + 16 * 98 + 6, 2), ByteVector({0x39, 0x38}));
  EXPECT_EQ(Slice(fat, 1596, 16), (ByteVector{0xFF, 0xFF, 0xFF, 0xFF, 0x0C, 0, 0, 0, 0, 0, 0, 0,
                                              0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(FatWriterTest, RecordsFollowSlotThenDirectoryOrder) {
  ArchiveCatalogue catalogue;
  catalogue.StoreSlot(3, {0, 0, 0, 2}, {Plain("a", 1, {0, 0, 0, 1}), Plain("b", 2, {0, 0, 0, 2})});
  catalogue.StoreSlot(10, {0, 0, 0, 1}, {Plain("c", 3, {0, 0, 0, 3})});
  const ByteVector fat = WriteFat(catalogue);
  ASSERT_EQ(fat.size(), 1648u);
  // Each record holds the name hash, then the entry index counted from zero in bytes 4 to 6, the
  // slot number in byte 7, and the size, with numbers little-endian. Slot 10's entry follows both
  // of slot 3's, and the end marker moves to byte 1644.
  EXPECT_EQ(Slice(fat, 1604, 4), (ByteVector{3, 0, 0, 0}));
  EXPECT_EQ(Slice(fat, 1608, 12), (ByteVector{1, 0, 0, 0, 0, 0, 0, 3, 1, 0, 0, 0}));
  EXPECT_EQ(Slice(fat, 1620, 12), (ByteVector{2, 0, 0, 0, 1, 0, 0, 3, 2, 0, 0, 0}));
  EXPECT_EQ(Slice(fat, 1632, 12), (ByteVector{3, 0, 0, 0, 0, 0, 0, 10, 3, 0, 0, 0}));
  EXPECT_EQ(Slice(fat, 1644, 4), (ByteVector{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(FatWriterTest, WorkedRecords) {
  ArchiveCatalogue catalogue;
  EnsureEntryCapacity(catalogue, 300);
  std::vector<CatalogueEntry> entries(300);
  entries[0] = Plain("abcd", -538316372, {0, 0, 1, 0});
  entries[299] = Packed("zz", {0x12, 0x34, 0x56});
  catalogue.StoreSlot(7, {0, 0, 1, 0x2C}, entries);
  const ByteVector fat = WriteFat(catalogue);
  // The hash -538316372 is 0xDFE9F1AC written little-endian. The last entry has index 299 = 0x12B
  // and slot 7 with the 0x80 compression bit set. Because zz matches no name rule, its size is the
  // unpacked bytes reversed, with a zero top byte.
  EXPECT_EQ(Slice(fat, 1608, 12), (ByteVector{0xAC, 0xF1, 0xE9, 0xDF, 0, 0, 0, 7, 0, 1, 0, 0}));
  EXPECT_EQ(Slice(fat, 1608 + 12 * 299, 12),
            (ByteVector{0xFF, 0xFF, 0xFF, 0xFF, 0x2B, 0x01, 0x00, 0x87, 0x56, 0x34, 0x12, 0x00}));
}

TEST(FatWriterTest, SizeRuleOfCompressedEntries) {
  struct Case {
    std::string name;
    Bytes4 size;
  };
  const Bytes4 unpacked = {0x56, 0x34, 0x12, 0x00};
  // Matching is case-sensitive and is not a plain prefix test. m228__morph_a and M316abc fall back
  // to the reversed unpacked bytes, and so do m31, the empty name and other names.
  const Case cases[] = {
      {"m228__morph_a", unpacked},
      {"m228__morp", {0x90, 0x28, 0x01, 0x00}},
      {"m228_kit", {0x90, 0x28, 0x01, 0x00}},
      {"m228", {0x90, 0x28, 0x01, 0x00}},
      {"m432x", {0xA0, 0x6F, 0, 0}},
      {"m495", {0xA0, 0x6F, 0, 0}},
      {"m222.fsh", {0x90, 0xEE, 0, 0}},
      {"m44_a", {0x90, 0x87, 0, 0}},
      {"m43_a", {0x20, 0x73, 0, 0}},
      {"m723", {0xC0, 0xF1, 0, 0}},
      {"m316abc", {0x60, 0x65, 0, 0}},
      {"M316abc", unpacked},
      {"m31", unpacked},
      {"", unpacked},
      {"other", unpacked},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompressedSizeField(Packed(c.name, {0x12, 0x34, 0x56})), c.size) << c.name;
  }
}

TEST(FatWriterTest, PlainEntriesKeepTheirStoredSize) {
  ArchiveCatalogue catalogue;
  // A plain entry keeps its stored size even when its name matches a rule, reversed into record
  // 1's size field at byte 1616.
  catalogue.StoreSlot(1, {0, 0, 0, 1}, {Plain("m316abc", 0, {0x01, 0x02, 0x03, 0x04})});
  EXPECT_EQ(Slice(WriteFat(catalogue), 1616, 4), (ByteVector{0x04, 0x03, 0x02, 0x01}));
}

}  // namespace
}  // namespace bigindex
