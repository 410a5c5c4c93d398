// Folders that are not what the run expects, on the real executable: empty
// archives, index files that are links, a hostile count, a disk that fills up.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>

#include "archive/big_layout.h"
#include "run/run.h"
#include "support/archive_builder.h"
#include "support/expected_index.h"
#include "support/recording_progress.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace bigindex {
namespace {

using testing::ArchiveBuilder;
using testing::ExpectedIndexFiles;
using testing::FolderSnapshot;
using testing::ProgramResult;
using testing::RunBigindexIn;
using testing::SampleArchive;
using testing::Snapshot;
using testing::TempFolder;

// The folder after a run: each index file of expected is a plain file holding
// exactly its bytes, and everything else is as it was before.
void ExpectRebuilt(const TempFolder& folder, FolderSnapshot before,
                   const std::map<std::string, std::vector<uint8_t>>& expected) {
  FolderSnapshot after = Snapshot(folder.path());
  for (const auto& [name, bytes] : expected) {
    EXPECT_EQ(after[name].kind, "file") << name;
    EXPECT_EQ(after[name].bytes, bytes) << name;
    after.erase(name);
    before.erase(name);
  }
  EXPECT_EQ(after, before);
}

TEST(BadInputTest, EmptyArchiveHasNoEntries) {
  const TempFolder folder;
  folder.Write("zdata_01.big", SampleArchive(1));
  folder.Write("zdata_04.big", {});
  const FolderSnapshot before = Snapshot(folder.path());
  const ProgramResult result = RunBigindexIn(folder.path());
  EXPECT_EQ(result.status, 0) << result.err;
  const auto expected = ExpectedIndexFiles(folder, {1, 4});
  EXPECT_EQ(expected.at("zdata_04.bh").size(), 16u);
  ExpectRebuilt(folder, before, expected);
}

// A link standing where an index file or its temporary file goes is replaced
// or removed itself: nothing is ever written to where it points.
TEST(BadInputTest, LinksAreReplacedNeverWrittenThrough) {
  const TempFolder outside;
  outside.Write("victim.bh", {1, 1, 1});
  ::chmod((outside / "victim.bh").c_str(), 0444);
  outside.Write("victim.tmp", {2, 2, 2});
  std::filesystem::create_directory(outside / "folder");
  const FolderSnapshot outside_before = Snapshot(outside.path());

  const TempFolder folder;
  folder.Write("zdata_01.big", SampleArchive(1));
  std::filesystem::create_symlink(outside / "victim.bh", folder / "zdata_01.bh");
  std::filesystem::create_symlink(outside / "absent.fat", folder / "fifa.fat");
  std::filesystem::create_symlink(outside / "victim.tmp", folder / "zdata_01.bh.bigindex-tmp");
  std::filesystem::create_symlink(outside / "folder", folder / "fifa.fat.bigindex-tmp");
  // The links at the temporaries' names are no run's: they stay as they are.
  const FolderSnapshot before = Snapshot(folder.path());

  const ProgramResult result = RunBigindexIn(folder.path());
  EXPECT_EQ(result.status, 0) << result.err;
  ExpectRebuilt(folder, before, ExpectedIndexFiles(folder, {1}));
  EXPECT_EQ(Snapshot(outside.path()), outside_before);
  EXPECT_TRUE(Snapshot(outside / "folder").empty());
}

// A count that the file's length allows but its records do not bear out: a
// large archive, all holes but its first record, which is broken. The run
// must report that record within a small address space instead of running
// out of memory for a directory sized by the count.
TEST(BadInputTest, HostileCountInALargeArchiveClaimsNoMemoryUpFront) {
  if (const std::string why = testing::WhyNoAddressSpaceLimit(); !why.empty()) GTEST_SKIP() << why;
  const uint32_t count = 1 << 24;
  const TempFolder folder;
  folder.Write("zdata_01.big",
               ArchiveBuilder().AddRaw("a", 0xFFFFFFFF, 1).DeclareCount(count).Build());
  std::filesystem::resize_file(folder / "zdata_01.big",
                               kBigDirectoryStart + kBigRecordFixedBytes * uint64_t{count});
  const ProgramResult result = testing::RunBigindexInSmallAddressSpace(folder.path());
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("(Entry 1's data offset 4294967295"), std::string::npos) << result.err;
  EXPECT_EQ(Snapshot(folder.path(), ".big").size(), 0u);
}

// A disk that fills up while fifa.fat is written, made by a file-size limit
// smaller than fifa.fat: with SIGXFSZ ignored the write fails (EFBIG), as on a
// full disk; with it not, the kernel kills the run in the middle of the write.
class FileSizeLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "needs prlimit";
    folder_.Write("zdata_01.big", SampleArchive(1));
    folder_.Write("zdata_02.big", SampleArchive(2));
    folder_.Write("zdata_01.bh", {9, 9});
    folder_.Write("fifa.fat", std::vector<uint8_t>(2000, 0xCC));
    before_ = Snapshot(folder_.path());
  }

  // Each .bh file fits under the limit, the new fifa.fat (1732 bytes) not.
  ProgramResult RunLimited(void (*sigxfsz)(int)) {
    const auto previous = std::signal(SIGXFSZ, sigxfsz);
    const ProgramResult result = testing::RunCommand(
        "/usr/bin/prlimit", {"--fsize=1500", "--", testing::BigindexExecutable().string(),
                             "--no-window", folder_.path().string()});
    std::signal(SIGXFSZ, previous);
    return result;
  }

  const TempFolder folder_;
  FolderSnapshot before_;
};

// The run ignores the signal that the limit raises, whatever its caller does
// with it: the write fails as on a full disk.
TEST_F(FileSizeLimitTest, FullDiskFailsWithTheFolderAsItWas) {
  for (void (*sigxfsz)(int) : {SIG_IGN, SIG_DFL}) {
    const ProgramResult result = RunLimited(sigxfsz);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("fifa.fat"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(std::strerror(EFBIG)), std::string::npos) << result.err;
    EXPECT_EQ(Snapshot(folder_.path()), before_);
  }
  const ProgramResult next = RunBigindexIn(folder_.path());
  EXPECT_EQ(next.status, 0) << next.err;
  ExpectRebuilt(folder_, before_, ExpectedIndexFiles(folder_, {1, 2}));
}

}  // namespace
}  // namespace bigindex
