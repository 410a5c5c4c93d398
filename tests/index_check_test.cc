/*
 * Checks that the index check names the first differing byte of a stale BH or FAT file, and the
 * field that holds it. Each disk copy is the expected image with one byte changed, cut short or
 * made longer. Describe passes DescribeDifference the part of the disk bytes that overlaps the
 * expected image, together with the disk's full length, and renders any result with
 * DifferenceText. Each Case pairs a disk image with the exact sentence expected, and an unedited
 * image must give no difference.
 */
#include "index/index_check.h"

#include <gtest/gtest.h>

#include "index/fat_writer.h"
#include "support/byte_edits.h"

namespace bigindex {
namespace {

using ByteVector = std::vector<uint8_t>;
using testing::Resized;
using testing::WithByte;

// What the check says of a whole file on disk.
std::optional<std::string> Describe(IndexKind kind, const ByteVector& expected,
                                    const ByteVector& disk) {
  // Only the overlapping prefix is compared byte by byte, while the full disk size travels
  // separately so length can still be reported. With a 35-byte disk against the 32-byte kBh, read
  // is 32 and the text says the file is 3 bytes too long at byte 32. With a 24-byte disk, read is
  // 24 and the text says the file ends 8 bytes early.
  const size_t read = std::min(disk.size(), expected.size());
  const auto difference =
      DescribeDifference(kind, expected, std::span(disk).first(read), disk.size());
  if (!difference) return std::nullopt;
  return DifferenceText(*difference);
}

struct Case {
  ByteVector disk;
  std::string said;
};

// Two entries: offsets 0x40 and 0x0140, sizes 0x0100 and 0x20.
const ByteVector kBh = {'B', 'I', 'N', 'F',  0x20, 0, 0, 0, 0, 0, 0, 2,    0, 0, 0, 0x20,
                        0,   0,   0,   0x40, 0,    0, 1, 0, 0, 0, 1, 0x40, 0, 0, 0, 0x20};

// kBh mixes byte orders. Bytes 4 to 7 hold the length little-endian, so setting byte 5 to 1 gives
// 0x20 + 0x100 = 288. The count at byte 8, the length at byte 12 and each entry's offset and size
// are big-endian, so setting byte 24 to 1 makes entry 2's offset 0x01000140 = 16777536.
TEST(IndexCheckTest, BhDifferencesInItsOwnFields) {
  const Case cases[] = {
      {WithByte(kBh, 0, 'b'), "stale at byte 0: the BINF mark differs"},
      {WithByte(kBh, 5, 1),
       "stale at byte 5: the file length at byte 4 differs (288 on disk, 32 expected)"},
      {WithByte(kBh, 11, 3), "stale at byte 11: the entry count differs (3 on disk, 2 expected)"},
      {WithByte(kBh, 15, 0x28),
       "stale at byte 15: the file length at byte 12 differs (40 on disk, 32 expected)"},
      {WithByte(kBh, 22, 2),
       "stale at byte 22: the size of entry 1 differs (512 on disk, 256 expected)"},
      {WithByte(kBh, 24, 1),
       "stale at byte 24: the offset of entry 2 differs (16777536 on disk, 320 expected)"},
      {WithByte(kBh, 31, 0x21),
       "stale at byte 31: the size of entry 2 differs (33 on disk, 32 expected)"},
      // A field cut short by the file's end has no value to show.
      {Resized(WithByte(kBh, 25, 9), 26), "stale at byte 25: the offset of entry 2 differs"},
      {Resized(kBh, 0), "stale at byte 0: the file ends 32 bytes early, before the BINF mark"},
      {Resized(kBh, 24),
       "stale at byte 24: the file ends 8 bytes early, before the offset of entry 2"},
      {Resized(kBh, 30),
       "stale at byte 30: the file ends 2 bytes early, inside the size of entry 2"},
      {Resized(kBh, 35), "stale at byte 32: the file is 3 bytes too long"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(IndexKind::kBh, kBh, c.disk), c.said) << c.said;
  }
  EXPECT_EQ(Describe(IndexKind::kBh, kBh, kBh), std::nullopt);
}

CatalogueEntry Entry(int32_t hash, uint8_t size, bool compressed) {
  CatalogueEntry entry;
  entry.NameHash = hash;
  entry.SizeBytes = {0, 0, 0, size};
  entry.Compressed = compressed;
  entry.UnpackedSizeBytes = {0, 1, size};
  return entry;
}

// Records 1 and 2 stand for zdata_03.big's two entries, records 3 to 302 for
// the 300 of zdata_07.big, the last of them compressed: 5236 bytes in all.
ByteVector SampleFat() {
  // Slot 7's count bytes 0x012C declare its 300 entries, and capacity is raised before that slot
  // is stored. The FAT is 1612 fixed bytes plus 12 per record, so 1612 + 12 * 302 = 5236.
  ArchiveCatalogue catalogue;
  catalogue.StoreSlot(3, {0, 0, 0, 2}, {Entry(1, 5, false), Entry(2, 6, false)});
  EnsureEntryCapacity(catalogue, 300);
  std::vector<CatalogueEntry> entries(300, Entry(3, 7, false));
  entries.back() = Entry(4, 8, true);
  catalogue.StoreSlot(7, {0, 0, 1, 0x2C}, entries);
  return WriteFat(catalogue);
}

TEST(IndexCheckTest, FatDifferencesNameTheRecordsEntry) {
  // Records start at byte 1608 and take 12 bytes each. Bytes 4 to 6 of a record hold the entry
  // number, and byte 7 holds the archive number with the compression flag in its high bit. On
  // record 302's 0x87, writing 0x07 clears only the flag and writing 0x88 changes only the number.
  // The count 302 is stored little-endian as 2E 01, so zeroing byte 1605 leaves 46.
  const size_t last = 1608 + 12 * 301;  // record 302
  const ByteVector fat = SampleFat();
  ASSERT_EQ(fat.size(), 5236u);
  const Case cases[] = {
      {WithByte(fat, 2, 'a'), "stale at byte 2: the fixed header differs"},
      {WithByte(fat, 12 + 16 * 7 + 7, '8'),
       "stale at byte 131: the name row of zdata_07.big differs"},
      {WithByte(fat, 1597, 0), "stale at byte 1597: the fixed field after the names differs"},
      {WithByte(fat, 1605, 0),
       "stale at byte 1605: the total entry count differs (46 on disk, 302 expected)"},
      {WithByte(fat, 1621, 9),
       "stale at byte 1621: the name hash of record 2 (zdata_03.big, entry 2) differs"},
      {WithByte(fat, 1624, 5),
       "stale at byte 1624: the entry number of record 2 (zdata_03.big, entry 2) differs"},
      {WithByte(fat, last + 5, 0),
       "stale at byte 5225: the entry number of record 302 (zdata_07.big, entry 300) differs"},
      {WithByte(fat, last + 7, 0x07),
       "stale at byte 5227: the compression flag of record 302 (zdata_07.big, entry 300) "
       "differs"},
      {WithByte(fat, last + 7, 0x88),
       "stale at byte 5227: the archive number of record 302 (zdata_07.big, entry 300) differs"},
      {WithByte(fat, 1608 + 12 * 2 + 8, 9),
       "stale at byte 1640: the size of record 3 (zdata_07.big, entry 1) differs (9 on disk, 7 "
       "expected)"},
      {WithByte(fat, 5234, 0), "stale at byte 5234: the end marker differs"},
      {Resized(fat, 1610),
       "stale at byte 1610: the file ends 3626 bytes early, inside the name hash "
       "of record 1 (zdata_03.big, entry 1)"},
      {Resized(fat, 1630),
       "stale at byte 1630: the file ends 3606 bytes early, inside the size of record 2 "
       "(zdata_03.big, entry 2)"},
      {Resized(fat, 5232),
       "stale at byte 5232: the file ends 4 bytes early, before the end marker"},
      {Resized(fat, 9000), "stale at byte 5236: the file is 3764 bytes too long"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(IndexKind::kFat, fat, c.disk), c.said) << c.said;
  }
  EXPECT_EQ(Describe(IndexKind::kFat, fat, fat), std::nullopt);
}

}  // namespace
}  // namespace bigindex
