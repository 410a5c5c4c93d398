#include "archive/big_reader.h"

#include <gtest/gtest.h>

#include "archive/name_hash.h"
#include "base/error.h"
#include "support/archive_builder.h"
#include "support/memory_file_system.h"

namespace bigindex {
namespace {

using testing::ArchiveBuilder;
using testing::CompressedData;
using testing::MemoryFile;
using testing::WithCount;

constexpr int kSlot = 7;

class BigReaderTest : public ::testing::Test {
 protected:
  BigReaderTest() { InitCatalogue(catalogue_); }

  void Read(std::vector<uint8_t> bytes) {
    ReadBig(MemoryFile(std::move(bytes)), "zdata_07.big", catalogue_, kSlot, buffers_);
  }

  // The message of the Error that reading bytes throws, or "" if none.
  std::string ReadError(std::vector<uint8_t> bytes) {
    try {
      Read(std::move(bytes));
    } catch (const Error& error) {
      return error.what();
    }
    return "";
  }

  const CatalogueEntry& Entry(int32_t n) const { return catalogue_.Entry(kSlot, n); }

  ArchiveCatalogue catalogue_;
  ReadBuffers buffers_;  // kept from archive to archive, as the run keeps them
};

TEST_F(BigReaderTest, DecodesRecordsPackedOneAfterAnother) {
  ArchiveBuilder builder;
  builder.Add("a", {1, 2}).Add("", {3}).Add("bc", {4, 5, 6});
  EXPECT_EQ(builder.RecordPosition(2), 26u);
  EXPECT_EQ(builder.RecordPosition(3), 35u);
  EXPECT_EQ(builder.RecordPosition(4), 46u);  // the third record ends at byte 45
  Read(builder.Build());

  EXPECT_EQ(catalogue_.EntryCount[kSlot], 3);
  EXPECT_EQ(catalogue_.CountBytes[kSlot], (Bytes4{0, 0, 0, 3}));
  EXPECT_EQ(Entry(1).EntryName, "a");
  EXPECT_EQ(Entry(2).EntryName, "");
  EXPECT_EQ(Entry(3).EntryName, "bc");
  EXPECT_EQ(Entry(1).Offset, 46);
  EXPECT_EQ(Entry(1).OffsetBytes, (Bytes4{0, 0, 0, 46}));
  EXPECT_EQ(Entry(3).Offset, 49);
  EXPECT_EQ(Entry(3).Size, 3);
  EXPECT_EQ(Entry(3).SizeBytes, (Bytes4{0, 0, 0, 3}));
  EXPECT_EQ(Entry(3).NameHash, NameHash("bc"));
  EXPECT_EQ(Entry(2).NameHash, 4700322);
}

TEST_F(BigReaderTest, ArchivesWithoutEntries) {
  Read({});
  Read(std::vector<uint8_t>(11, 0xFF));  // too short for a count, whatever its bytes
  EXPECT_EQ(catalogue_.EntryCount[kSlot], 0);
  EXPECT_EQ(catalogue_.CountBytes[kSlot], (Bytes4{}));
  Read(std::vector<uint8_t>(12, 0));
  EXPECT_EQ(catalogue_.EntryCount[kSlot], 0);
}

TEST_F(BigReaderTest, SmallestArchiveWithOneEntryHasAnEmptyName) {
  std::vector<uint8_t> bytes(25, 0);
  bytes[11] = 1;
  Read(bytes);
  EXPECT_EQ(catalogue_.EntryCount[kSlot], 1);
  EXPECT_EQ(Entry(1).EntryName, "");
  EXPECT_FALSE(Entry(1).Compressed);
}

TEST_F(BigReaderTest, LargeCountsAndLongNamesAreRead) {
  ArchiveBuilder builder;
  for (int i = 0; i < 5000; ++i)
    builder.Add("data/file" + std::to_string(i) + ".bin", {uint8_t(i)});
  builder.Add(std::string(40000, 'x'), {1, 2, 3});
  Read(builder.Build());
  EXPECT_EQ(catalogue_.EntryCount[kSlot], 5001);
  EXPECT_EQ(catalogue_.EntryCapacity(), 5001);
  EXPECT_EQ(Entry(4999).EntryName, "data/file4998.bin");
  EXPECT_EQ(Entry(5001).EntryName.size(), 40000u);
  EXPECT_EQ(Entry(5001).Size, 3);
}

// A smaller archive read after a larger one leaves the larger one whole.
TEST_F(BigReaderTest, ASmallerArchiveAfterALargerOneLeavesItWhole) {
  ArchiveBuilder large;
  for (int i = 0; i < 300; ++i) large.Add("e" + std::to_string(i), {1, 2});
  Read(large.Build());
  ArchiveBuilder smaller;
  for (int i = 0; i < 250; ++i) smaller.Add("e", {1, 2});
  ReadBig(MemoryFile(smaller.Build()), "zdata_08.big", catalogue_, 8, buffers_);
  EXPECT_EQ(catalogue_.EntryCount[8], 250);
  EXPECT_EQ(catalogue_.EntryCount[kSlot], 300);
  EXPECT_EQ(Entry(300).EntryName, "e299");
  EXPECT_EQ(Entry(300).Size, 2);
}

TEST_F(BigReaderTest, ReadsOnlyTheDirectoryAndTheSignatures) {
  ArchiveBuilder builder;
  builder.Add("big.bin", std::vector<uint8_t>(4 << 20, 0x55))
      .Add("packed", CompressedData(9, 1 << 20));
  std::vector<uint8_t> bytes = builder.Build();
  MemoryFile file(bytes);
  ReadBig(file, "zdata_07.big", catalogue_, kSlot, buffers_);
  EXPECT_TRUE(catalogue_.Entry(kSlot, 2).Compressed);
  EXPECT_LT(file.BytesRead(), 200u);
}

// Sizing each directory read by the fewest bytes the remaining records could
// take made a directory of names of usual length cost dozens of reads.
TEST_F(BigReaderTest, ReadsADirectoryOfUsualNamesInFewReads) {
  ArchiveBuilder builder;
  for (int i = 0; i < 2000; ++i) {
    builder.Add("data/sceneassets/kits/item_" + std::to_string(i) + ".fsh", {});
  }
  MemoryFile file(builder.Build());  // a directory of about 88 KB; empty entries are not examined
  ReadBig(file, "zdata_07.big", catalogue_, kSlot, buffers_);
  EXPECT_EQ(catalogue_.EntryCount[kSlot], 2000);
  EXPECT_LE(file.Waits(), 4);  // the count, then windows, each read in pieces at once
}

// The signatures' reads for entries of data_bytes each: how many reads there
// were, how many waits, and how many bytes were read.
struct SignatureReads {
  int reads;
  int waits;
  uint64_t bytes;
};

SignatureReads ReadSignaturesOf(int entries, size_t data_bytes) {
  ArchiveBuilder builder;
  for (int i = 0; i < entries; ++i) {
    builder.Add("e" + std::to_string(i), i % 3 ? std::vector<uint8_t>(data_bytes, 7)
                                               : CompressedData(uint32_t(i), data_bytes));
  }
  ArchiveBuilder directory_only;  // the same directory with nothing to examine
  for (int i = 0; i < entries; ++i) directory_only.AddRaw("e" + std::to_string(i), 0, 0);
  MemoryFile without(directory_only.Build());
  MemoryFile with(builder.Build());
  ArchiveCatalogue catalogue;
  InitCatalogue(catalogue);
  ReadBuffers buffers;
  ReadBig(without, "zdata_07.big", catalogue, kSlot, buffers);
  ReadBig(with, "zdata_07.big", catalogue, kSlot, buffers);
  for (int i = 0; i < entries; ++i) EXPECT_EQ(catalogue.Entry(kSlot, i + 1).Compressed, i % 3 == 0);
  return {with.Reads() - without.Reads(), with.Waits() - without.Waits(),
          with.BytesRead() - without.BytesRead()};
}

// Entries packed close together are read through; entries far apart are read
// one each and only their first bytes; either way hundreds go out at once.
TEST(SignatureReadsTest, CloseOnesShareAReadAndAllGoOutInBatches) {
  const SignatureReads packed = ReadSignaturesOf(3000, 100);  // 300 KB of data
  EXPECT_EQ(packed.reads, 1);
  EXPECT_EQ(packed.waits, 1);
  const SignatureReads apart = ReadSignaturesOf(600, 17000);  // pages apart
  EXPECT_EQ(apart.reads, 600);
  EXPECT_EQ(apart.waits, 3);  // batches of 256
  EXPECT_EQ(apart.bytes, 600u * 5);
  const SignatureReads long_run = ReadSignaturesOf(1000, 2000);  // 2 MB, read 512 KiB at a time
  EXPECT_EQ(long_run.reads, 4);
  EXPECT_EQ(long_run.waits, 1);
}

TEST_F(BigReaderTest, CompressionDetection) {
  struct Case {
    const char* what;
    std::string name;
    std::vector<uint8_t> data;
    bool compressed;
    Bytes3 unpacked;
  };
  const Case cases[] = {
      {"signature", "a", {0x10, 0xFB, 0x00, 0x12, 0x34, 9}, true, {0x00, 0x12, 0x34}},
      {"bytes swapped", "a", {0xFB, 0x10, 1, 2, 3}, false, {}},
      {"second byte differs", "a", {0x10, 0xFA, 1, 2, 3}, false, {}},
      {"skipped name", "setplays.big", {0x10, 0xFB, 1, 2, 3}, false, {}},
      {"skipped name", "script.bin", {0x10, 0xFB, 1, 2, 3}, false, {}},
      {"skip list is case-sensitive", "SETPLAYS.BIG", {0x10, 0xFB, 1, 2, 3}, true, {1, 2, 3}},
      {"skip list takes whole names", "data/setplays.big", {0x10, 0xFB, 1, 2, 3}, true, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    InitCatalogue(catalogue_);
    // A plain entry after it, so that its data are never the archive's last bytes.
    Read(ArchiveBuilder().Add(c.name, c.data).Add("after", {0, 0, 0, 0, 0}).Build());
    EXPECT_EQ(Entry(1).Compressed, c.compressed) << c.what;
    EXPECT_EQ(Entry(1).UnpackedSizeBytes, c.unpacked) << c.what;
  }
}

TEST_F(BigReaderTest, HeaderMayReachPastTheStoredSize) {
  // Stored size 3, the header's last two bytes belong to the next entry.
  Read(ArchiveBuilder().Add("a", {0x10, 0xFB, 0x01}).Add("b", {0x22, 0x33, 0x44}).Build());
  EXPECT_TRUE(Entry(1).Compressed);
  EXPECT_EQ(Entry(1).UnpackedSizeBytes, (Bytes3{0x01, 0x22, 0x33}));
}

TEST_F(BigReaderTest, EmptyEntriesAreNotExamined) {
  Read(ArchiveBuilder().AddRaw("nothing", 999999, 0).Build());
  EXPECT_FALSE(Entry(1).Compressed);
}

TEST_F(BigReaderTest, BrokenArchivesNameTheEntryAndTheByte) {
  const std::vector<uint8_t> one_entry = ArchiveBuilder().Add("abc", {1, 2}).Build();  // 30 bytes
  const std::vector<uint8_t> long_name = ArchiveBuilder().Add("abcdefghijkl", {}).Build();
  std::vector<uint8_t> no_zero = ArchiveBuilder().Add("abc", {}).Build();
  no_zero.pop_back();  // the name's zero byte
  std::vector<uint8_t> big_offset = one_entry;
  big_offset[16] = 0x80;
  std::vector<uint8_t> big_size = one_entry;
  big_size[20] = 0xFF;
  std::vector<uint8_t> hostile(20, 0);
  testing::PutBigEndian32(hostile, 8, 0x7FFFFFFF);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string detail;  // for a modder, after what a player can do
  };
  const Case cases[] = {
      {"count too large", WithCount(one_entry, 0x80000000),
       "(Its entry count, 2147483648, is too large.)"},
      {"hostile count", hostile,
       "(Its entry count, 2147483647, is more than fifa.fat can index in one archive: "
       "16777216.)"},
      {"count beyond the entry index", WithCount(one_entry, (1u << 24) + 1),
       "(Its entry count, 16777217, is more than fifa.fat can index in one archive: "
       "16777216.)"},
      {"count the file cannot hold", WithCount(std::vector<uint8_t>(24, 0), 1),
       "(Its entry count, 1, needs more bytes than the file has: at least 25, where the file has "
       "24.)"},
      {"record cut short", WithCount(long_name, 2),
       "(Entry 2's record needs byte 44, past the end of the file; the file's size in bytes: 37.)"},
      {"name without its zero byte", no_zero,
       "(Entry 1's name, from byte 24, has no terminating zero byte before the end of the file; "
       "the file's size in bytes: 27.)"},
      {"offset too large", big_offset,
       "(Entry 1's data offset 2147483676, at byte 16, is more than 2147483647.)"},
      {"size too large", big_size,
       "(Entry 1's stored size 4278190082, at byte 20, is more than 2147483647.)"},
      {"data offset past the end", ArchiveBuilder().AddRaw("a", 5000, 1).Build(),
       "(Entry 1's data offset 5000 lies past the end of the file, which cannot hold the data's "
       "first 2 bytes; the file's size in bytes: 26.)"},
      {"data offset at the last byte", ArchiveBuilder().Add("a", {0x10}).Build(),
       "(Entry 1's data offset 26 lies past the end of the file, which cannot hold the data's "
       "first 2 bytes; the file's size in bytes: 27.)"},
      {"stream header cut short", ArchiveBuilder().Add("a", {0x10, 0xFB, 0x01}).Build(),
       "(Entry 1's compressed-stream header at byte 26 needs byte 30, past the end of the file; "
       "the file's size in bytes: 29.)"},
      {"first broken entry in directory order",
       ArchiveBuilder().Add("a", {1, 1}).AddRaw("b", 1 << 20, 4).AddRaw("c", 29, 2).Build(),
       "(Entry 2's data offset 1048576 lies past the end of the file, which cannot hold the "
       "data's first 2 bytes; the file's size in bytes: 48.)"},
  };
  const std::string damaged =
      "zdata_07.big is damaged, or is not an archive of the game: reinstall the mod that brought "
      "it, or remove that mod. ";
  for (const Case& c : cases) {
    InitCatalogue(catalogue_);
    EXPECT_EQ(ReadError(c.bytes), damaged + c.detail) << c.what;
    // No partial result.
    EXPECT_EQ(catalogue_.EntryCount[kSlot], 0) << c.what;
    EXPECT_EQ(catalogue_.CountBytes[kSlot], (Bytes4{})) << c.what;
    EXPECT_EQ(catalogue_.EntryCapacity(), kInitialEntryCapacity) << c.what;
  }
}

TEST_F(BigReaderTest, TruncationAtEveryLengthIsAnErrorOrNoEntries) {
  const std::vector<uint8_t> whole =
      ArchiveBuilder().Add("m316_kit", CompressedData(70000, 8)).Add("x", {7, 7}).Build();
  for (size_t length = 0; length < whole.size(); ++length) {
    InitCatalogue(catalogue_);
    const std::string message =
        ReadError(std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(length)));
    if (length < 12) {
      EXPECT_EQ(message, "") << length;
    } else {
      EXPECT_EQ(message.rfind("zdata_07.big is damaged, ", 0), 0u) << length << ": " << message;
    }
  }
  Read(whole);
  EXPECT_EQ(catalogue_.EntryCount[kSlot], 2);
}

// A caller keeps the buffers from one archive to the next: nothing left in
// them of a longer archive may be read as the next one's bytes, whole or cut
// short anywhere.
TEST_F(BigReaderTest, BuffersKeptFromTheArchiveBeforeChangeNothing) {
  ArchiveBuilder longer;
  for (int i = 0; i < 3000; ++i) {
    longer.Add("data/a_longer_name_" + std::to_string(i), CompressedData(uint32_t(i), 20));
  }
  const std::vector<uint8_t> longer_bytes = longer.Build();
  const std::vector<uint8_t> whole =
      ArchiveBuilder().Add("m316_kit", CompressedData(70000, 8)).Add("x", {7, 7}).Build();
  const auto outcome = [](const std::vector<uint8_t>& bytes, ReadBuffers& buffers) {
    ArchiveCatalogue catalogue;
    InitCatalogue(catalogue);
    try {
      ReadBig(MemoryFile(bytes), "zdata_08.big", catalogue, 8, buffers);
    } catch (const Error& error) {
      return std::string(error.what());
    }
    std::string entries;
    for (int32_t n = 1; n <= catalogue.EntryCount[8]; ++n) {
      const CatalogueEntry& entry = catalogue.Entry(8, n);
      entries += std::string(entry.EntryName) + (entry.Compressed ? "+" : "-");
    }
    return entries;
  };
  for (size_t length = 12; length <= whole.size(); ++length) {
    const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + std::ptrdiff_t(length));
    ReadBuffers fresh;
    ReadBuffers kept;
    outcome(longer_bytes, kept);
    EXPECT_EQ(outcome(bytes, kept), outcome(bytes, fresh)) << length;
  }
}

}  // namespace
}  // namespace bigindex
