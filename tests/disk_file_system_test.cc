// The platform's real file services, on a temp folder: the same expectations
// for the POSIX and the Windows implementation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/system.h"
#include "support/byte_edits.h"
#include "support/error_of.h"
#include "support/temp_folder.h"

namespace bigindex {
namespace {

using testing::ErrorOf;
using testing::ReadFileBytes;
using testing::Snapshot;
using testing::TempFolder;

// "Calcio ñ", as a command line would give it.
const std::string kNonAsciiName = "Calcio \xC3\xB1";

// Byte i is (i * 7 + 3) kept to 8 bits, so index 0 gives 3, index 1 gives 10 and index 37 gives
// 262, kept as 6; because 7 is odd the pattern repeats only every 256 bytes, so a read taken from
// an offset that is wrong by anything other than a multiple of 256 shows up as different bytes.
std::vector<uint8_t> Counting(size_t length) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = uint8_t(i * 7 + 3);
  return bytes;
}

// Each test gets a fresh disk file system and a temp folder of its own, so no file or hold from
// one test is seen by another.
class DiskFileSystemTest : public ::testing::Test {
 protected:
  std::unique_ptr<FileSystem> files_ = NewDiskFileSystem();
  TempFolder folder_;
};

TEST_F(DiskFileSystemTest, WriteDurablyLeavesExactlyTheBytes) {
  // The old file is 9000 bytes of 0xAA, longer than the 1612 written, so a write that overwrote in
  // place without cutting the file short would leave bytes 1612 to 8999 behind, and the comparison
  // below would fail.
  folder_.Write("fifa.fat", std::vector<uint8_t>(9000, 0xAA));  // longer: no tail may survive
  files_->WriteDurably(folder_ / "fifa.fat", Counting(1612), folder_ / "fifa.fat");
  EXPECT_EQ(folder_.Read("fifa.fat"), Counting(1612));
  // Writing zero bytes must still create the file; presence and length are checked apart because
  // an empty result could hide a file that was never made.
  files_->WriteDurably(folder_ / "empty", {}, folder_ / "empty");
  EXPECT_TRUE(folder_.Has("empty"));
  EXPECT_EQ(folder_.Read("empty").size(), 0u);
}

TEST_F(DiskFileSystemTest, ReadsAtAnyOffset) {
  const std::vector<uint8_t> bytes = Counting(100000);
  folder_.Write("zdata_01.big", bytes);
  const std::unique_ptr<RandomAccessFile> file = files_->OpenForRead(folder_ / "zdata_01.big");
  EXPECT_EQ(file->Size(), bytes.size());
  std::vector<uint8_t> got(16);
  // A 16-byte read from the middle is compared with the same range of the source, so an off-by-one
  // offset fails.
  file->ReadAt(70000, got);
  EXPECT_EQ(got, testing::Slice(bytes, 70000, 16));
  // A zero-length span must be accepted without error; any exception fails the test, so nothing
  // else needs checking.
  file->ReadAt(0, std::span<uint8_t>(got.data(), 0));  // nothing at all
  std::vector<uint8_t> all(bytes.size());
  // One read of all 100000 bytes must fill the whole buffer, even if the system delivers it in
  // parts.
  file->ReadAt(0, all);
  EXPECT_EQ(all, bytes);
}

TEST_F(DiskFileSystemTest, ReadManyFillsEveryRequest) {
  const std::vector<uint8_t> bytes = Counting(300000);
  folder_.Write("zdata_01.big", bytes);
  const std::unique_ptr<RandomAccessFile> file = files_->OpenForRead(folder_ / "zdata_01.big");
  std::vector<std::vector<uint8_t>> outs;
  std::vector<RandomAccessFile::ReadRequest> requests;
  // The 700 buffers are 1 to 70 bytes long (i % 70 + 1); the last one, added below, is as long as
  // the whole file.
  for (uint64_t i = 0; i < 700; ++i) outs.emplace_back(1 + i % 70);  // more than a batch
  outs.emplace_back(bytes.size());
  for (uint64_t i = 0; i < outs.size(); ++i) {
    // Offsets spread as i * 4099 mod 299000, so i = 100 gives 409900 - 299000 = 110900; the
    // largest offset, 298999, plus the longest buffer, 70, ends at 299069, inside the 300000
    // bytes. The final, whole-file request starts at 0.
    const uint64_t offset = i + 1 == outs.size() ? 0 : (i * 4099) % 299000;
    // Each request holds a span over outs[i]; outs is complete before this loop starts and never
    // grows afterwards, so the spans stay valid.
    requests.push_back({offset, outs[i]});
  }
  file->ReadMany(requests);
  for (const RandomAccessFile::ReadRequest& request : requests) {
    // The failing request's offset is streamed out, so a mismatch names which read went wrong.
    ASSERT_TRUE(std::equal(request.out.begin(), request.out.end(),
                           bytes.begin() + std::ptrdiff_t(request.offset)))
        << request.offset;
  }
}

// Of the requests that fail, the first in the order given is reported.
TEST_F(DiskFileSystemTest, ReadManyReportsAReadPastTheEnd) {
  folder_.Write("zdata_01.big", Counting(100));
  const std::unique_ptr<RandomAccessFile> file = files_->OpenForRead(folder_ / "zdata_01.big");
  std::vector<uint8_t> a(10), b(10), c(10);
  // a reads bytes 0 to 9, b needs bytes 95 to 104 and overruns the 100-byte file by 5, and c
  // starts 100 bytes past the end; both failures give the same sentence, which names the file and
  // blames a shrinking file rather than the caller.
  const RandomAccessFile::ReadRequest requests[] = {{0, a}, {95, b}, {200, c}};
  EXPECT_EQ(ErrorOf([&] { file->ReadMany(requests); }),
            DisplayPath(folder_ / "zdata_01.big") +
                " became shorter while it was being read; wait until the program writing it has "
                "finished, then run bigindex again.");
}

TEST_F(DiskFileSystemTest, AReadPastTheEndNamesTheFile) {
  folder_.Write("zdata_01.big", Counting(10));
  const std::unique_ptr<RandomAccessFile> file = files_->OpenForRead(folder_ / "zdata_01.big");
  std::vector<uint8_t> got(8);
  // Eight bytes from offset 6 need the file to reach byte 14, four more than its 10.
  EXPECT_EQ(ErrorOf([&] { file->ReadAt(6, got); }),
            DisplayPath(folder_ / "zdata_01.big") +
                " became shorter while it was being read; wait until the program writing it has "
                "finished, then run bigindex again.");
}

TEST_F(DiskFileSystemTest, OpeningAMissingFileGivesTheSystemsReason) {
  const std::filesystem::path missing = folder_ / "zdata_02.big";
  const std::string message = ErrorOf([&] { files_->OpenForRead(missing); });
  const std::string start = "Cannot open " + DisplayPath(missing) + ": ";
  // rfind with position 0 finds the prefix only at the start, so this is a starts-with test.
  ASSERT_EQ(message.rfind(start, 0), 0u) << message;
  // More than two characters must follow the prefix, so the system's own reason is really there.
  EXPECT_GT(message.size(), start.size() + 2) << message;  // the system's own words
  EXPECT_EQ(message.back(), '.');
  // The message ends in exactly one full stop: a reason that already has its own stop must not get
  // a second.
  EXPECT_NE(message.substr(message.size() - 2), "..");
}

TEST_F(DiskFileSystemTest, ExamineAndSpellingsTellWhatStandsThere) {
  folder_.Write("zdata_01.big", Counting(20));
  // A folder stands under an archive's name, so Examine must tell a folder from a file.
  std::filesystem::create_directory(folder_ / "zdata_02.big");
  folder_.Write("ZDATA_04.BIG", Counting(20));
  // Two files where the disk tells case apart (ext4), one under Wine.
  folder_.Write("Zdata_05.big", Counting(20));
  // On a disk that ignores case, this write lands on the Zdata_05.big file just made, and the
  // folder holds one name instead of two.
  folder_.Write("zdata_05.BIG", Counting(20));
  std::vector<std::filesystem::path> fives;
  // fives collects the five-spellings that are actually listed, one or two according to the disk,
  // and is the expected answer for the fifth name.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    if (entry.path().filename() != "zdata_05.BIG" && entry.path().filename() != "Zdata_05.big")
      continue;
    fives.push_back(entry.path().filename());
  }
  std::sort(fives.begin(), fives.end());
  EXPECT_EQ(files_->Examine(folder_ / "zdata_01.big"), PathKind::kFile);
  EXPECT_EQ(files_->Examine(folder_ / "zdata_02.big"), PathKind::kFolder);
  EXPECT_EQ(files_->Examine(folder_ / "zdata_03.big"), PathKind::kMissing);
  // A path that runs through a regular file counts as missing, not as an error.
  EXPECT_EQ(files_->Examine(folder_ / "zdata_01.big" / "x"), PathKind::kMissing);
  const std::filesystem::path names[] = {"zdata_01.big", "zdata_02.big", "zdata_03.big",
                                         "zdata_04.big", "zdata_05.big"};
  // Each name as the disk spells it, every spelling where it tells case apart.
  std::vector<std::vector<std::filesystem::path>> spellings =
      files_->Spellings(folder_.path(), names);
  // Sorted, like fives, so the comparison ignores the order in which the folder is listed.
  std::sort(spellings[4].begin(), spellings[4].end());
  using Paths = std::vector<std::filesystem::path>;
  // zdata_03.big has no spelling at all, and zdata_04.big is found under the upper-case name it
  // was written with.
  EXPECT_EQ(spellings,
            (std::vector<Paths>{{"zdata_01.big"}, {"zdata_02.big"}, {}, {"ZDATA_04.BIG"}, fives}));
  const std::string missing = ErrorOf([&] { files_->Spellings(folder_ / "gone", names); });
  EXPECT_EQ(missing.rfind("Cannot list " + DisplayPath(folder_ / "gone") + ": ", 0), 0u) << missing;
}

// Each hold opens the lock file anew, as another process would: readers
// share the folder, a run has it alone, and the lock file stays, empty.
TEST_F(DiskFileSystemTest, ReadersShareAFolderAndARunHoldsItAlone) {
  // Only the shared-and-shared pair may be held at the same time; every pair with an exclusive
  // hold refuses the second.
  const struct {
    HoldKind first;
    HoldKind second;
    bool both;
  } cases[] = {
      {HoldKind::kShared, HoldKind::kShared, true},
      {HoldKind::kShared, HoldKind::kExclusive, false},
      {HoldKind::kExclusive, HoldKind::kShared, false},
      {HoldKind::kExclusive, HoldKind::kExclusive, false},
  };
  for (const auto& c : cases) {
    const std::string what =
        "kinds " + std::to_string(int(c.first)) + ", " + std::to_string(int(c.second));
    std::unique_ptr<FolderHold> hold = files_->HoldFolder(folder_.path(), c.first);
    ASSERT_NE(hold, nullptr) << what;
    // The hold must still be in force after Sync, since the second attempt below is refused when
    // either kind is exclusive.
    hold->Sync();
    // A refused hold comes back as null rather than as an exception.
    EXPECT_EQ(files_->HoldFolder(folder_.path(), c.second) != nullptr, c.both) << what;
    hold.reset();
    // Once the first hold is released the second kind is granted; that hold is a temporary,
    // released at the end of the statement, so each case starts on a free folder.
    EXPECT_NE(files_->HoldFolder(folder_.path(), c.second), nullptr) << what;
  }
  // The lock file stays behind after every hold is gone, and it is empty.
  EXPECT_EQ(std::filesystem::file_size(folder_ / kLockFileName), 0u);
}

// What can stand at an index file's name, each made as a user would; looking
// changes nothing. Files held open by another program: the Windows tests.
TEST_F(DiskFileSystemTest, InspectTargetOfAFileAReadOnlyFileAFolderAndNothing) {
  const struct {
    const char* what;
    std::function<void(const TempFolder&)> make;  // zdata_01.bh
    TargetState state;
  } cases[] = {
      {"a file", [](const TempFolder& f) { f.Write("zdata_01.bh", Counting(16)); },
       TargetState::kWritable},
      {"a read-only file",
       [](const TempFolder& f) {
         f.Write("zdata_01.bh", Counting(16));
         f.MakeReadOnly("zdata_01.bh");
       },
       TargetState::kReadOnly},
      {"a folder",
       [](const TempFolder& f) { std::filesystem::create_directory(f / "zdata_01.bh"); },
       TargetState::kNotAFile},
      {"nothing", [](const TempFolder&) {}, TargetState::kMissing},
  };
  for (const auto& c : cases) {
    // A fresh folder for each case, so the read-only file of one case cannot change the next.
    const TempFolder folder;
    c.make(folder);
    const testing::FolderSnapshot before = Snapshot(folder.path());
    EXPECT_EQ(files_->InspectTarget(folder / "zdata_01.bh"), c.state) << c.what;
    // Comparing snapshots of names and bytes shows that InspectTarget creates, removes and changes
    // nothing.
    EXPECT_EQ(Snapshot(folder.path()), before) << c.what;
  }
}

TEST_F(DiskFileSystemTest, RenameReplacesTheTarget) {
  folder_.Write("fifa.fat", Counting(5000));
  folder_.Write("fifa.fat.new", Counting(1612));
  // The target is 5000 bytes and the source 1612; afterwards the target must hold only the
  // source's bytes.
  files_->Rename(folder_ / "fifa.fat.new", folder_ / "fifa.fat");
  EXPECT_EQ(folder_.Read("fifa.fat"), Counting(1612));
  EXPECT_FALSE(folder_.Has("fifa.fat.new"));
}

TEST_F(DiskFileSystemTest, RenameOfAMissingFileNamesTheTarget) {
  const std::string message =
      ErrorOf([&] { files_->Rename(folder_ / "missing", folder_ / "fifa.fat"); });
  // Renaming a missing source throws an error that names the target, the file the user knows of,
  // and not the source.
  EXPECT_EQ(message.rfind("Cannot replace " + DisplayPath(folder_ / "fifa.fat") + ": ", 0), 0u)
      << message;
}

TEST_F(DiskFileSystemTest, RemoveTakesAFileAndAcceptsNone) {
  folder_.Write("zdata_01.bh", Counting(16));
  files_->Remove(folder_ / "zdata_01.bh");
  EXPECT_FALSE(folder_.Has("zdata_01.bh"));
  // Removing a file that is already gone, or one in a folder that does not exist, must not throw.
  files_->Remove(folder_ / "zdata_01.bh");
  files_->Remove(folder_ / "no such folder" / "zdata_01.bh");
}

TEST_F(DiskFileSystemTest, NonAsciiFolderNames) {
  const std::filesystem::path folder = folder_.path() / PathFromUtf8(kNonAsciiName);
  std::filesystem::create_directory(folder);
  files_->WriteDurably(folder / "zdata_01.big", Counting(64), folder / "zdata_01.big");
  EXPECT_EQ(files_->Examine(folder / "zdata_01.big"), PathKind::kFile);
  EXPECT_EQ(files_->OpenForRead(folder / "zdata_01.big")->Size(), 64u);
  const std::filesystem::path archive_name = "zdata_01.big";
  // A one-element span built from a single path: the non-ASCII folder must be listed correctly
  // too.
  EXPECT_EQ(files_->Spellings(folder, std::span(&archive_name, 1)),
            std::vector<std::vector<std::filesystem::path>>{{archive_name}});
  EXPECT_EQ(ReadFileBytes(folder / "zdata_01.big"), Counting(64));
  // The name on the disk is the one the user typed, character for character.
  const std::u8string on_disk =
      std::filesystem::directory_iterator(folder_.path())->path().filename().u8string();
  // The UTF-8 name on the disk is copied byte for byte into a std::string and compared with the
  // name as typed.
  EXPECT_EQ(std::string(on_disk.begin(), on_disk.end()), kNonAsciiName);
  const std::string shown = DisplayPath(folder / "zdata_01.big");
  EXPECT_NE(shown.find(kNonAsciiName), std::string::npos) << shown;
}

TEST(SystemTest, ProgramFolderHoldsTheRunningTests) {
  const std::filesystem::path folder = ProgramFolder();
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << DisplayPath(folder);
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // The comparison uses the stem, so the test executable is found whether or not its name has an
    // extension such as .exe.
    found = found || entry.path().stem() == "bigindex_tests";
  }
  EXPECT_TRUE(found) << DisplayPath(folder);
}

// Where archive tools run a program double-clicked inside an archive.
TEST(SystemTest, AFolderInsideTheTemporaryFolderIsToldApart) {
  const std::filesystem::path zip_copy =
      std::filesystem::temp_directory_path() / "Temp1_bigindex-1.0.0-windows-x64.zip";
  // parent_path gives the temporary folder without a trailing separator, even where
  // temp_directory_path ends in one.
  const std::filesystem::path temporary = zip_copy.parent_path();  // without a last separator
  EXPECT_TRUE(LiesInTemporaryFolder(zip_copy));
  // The parent of the temporary folder lies outside it.
  EXPECT_FALSE(LiesInTemporaryFolder(temporary.parent_path()));
  // A sibling whose name only begins with the temporary folder's name is not inside it, which a
  // plain string-prefix comparison would get wrong.
  EXPECT_FALSE(LiesInTemporaryFolder(temporary.string() + "-not"));
}

TEST_F(DiskFileSystemTest, AFileIsNoTerminal) {
  std::FILE* file = std::fopen((folder_ / "out").string().c_str(), "w");
  ASSERT_NE(file, nullptr);
  // A regular file opened for writing is not a terminal.
  EXPECT_FALSE(IsTerminal(file));
  std::fclose(file);
}

}  // namespace
}  // namespace bigindex
