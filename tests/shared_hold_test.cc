// Commands side by side on one folder, each a process of its own: readers
// (--check, --list) share the folder, a run waits a little for them, and the
// lock file they meet at is no file of the game's. The tests' build of the
// program keeps the first command holding the folder for as long as a case
// needs (testable/moment_pause.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/file_system.h"
#include "support/archive_builder.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace bigindex {
namespace {

using testing::HeldCommand;
using testing::ProgramResult;
using testing::RunBigindex;
using testing::SampleArchive;
using testing::TempFolder;
using testing::TestableExecutable;

// A data folder with its index files up to date, so that --check says 0.
void MakeUpToDate(const TempFolder& folder) {
  folder.Write("zdata_01.big", SampleArchive(1));
  folder.Write("zdata_02.big", SampleArchive(2));
  ASSERT_EQ(testing::RunBigindexIn(folder.path()).status, 0);
}

TEST(SharedHoldTest, ReadersRunSideBySide) {
  const std::pair<const char*, const char*> cases[] = {
      {"--check", "--check"}, {"--check", "--list"}, {"--list", "--check"}};
  for (const auto& [first, second] : cases) {
    SCOPED_TRACE(std::string(first) + " while " + second + " holds the folder");
    const TempFolder folder;
    MakeUpToDate(folder);
    HeldCommand held(TestableExecutable(), {first, folder.path().string()});
    ASSERT_TRUE(held.Held());
    const ProgramResult beside = RunBigindex({second, folder.path().string()});
    EXPECT_EQ(beside.status, 0) << beside.err;
    const ProgramResult released = held.Release();
    EXPECT_EQ(released.status, 0) << released.err;
  }
}

// The run says once why it stands still, and goes on once the check ends;
// the check saw the folder whole.
TEST(SharedHoldTest, ARunDuringACheckWaitsThenSucceeds) {
  const TempFolder folder;
  MakeUpToDate(folder);
  HeldCommand check(TestableExecutable(), {"--check", folder.path().string()});
  ASSERT_TRUE(check.Held());
  testing::RunningProgram run(testing::BigindexExecutable(),
                              {"--no-window", folder.path().string()});
  const std::string waiting = "bigindex: Another bigindex is reading " + folder.path().string() +
                              " (--check or --list); this run waits a few seconds for it to "
                              "finish.\n";
  EXPECT_TRUE(testing::WaitUntil([&] { return run.ErrSoFar().find(waiting) != std::string::npos; }))
      << run.ErrSoFar();
  EXPECT_EQ(check.Release().status, 0);
  const ProgramResult result = run.Finish();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, waiting + "bigindex: Index files written in " + folder.path().string() +
                            ": zdata_01.bh, zdata_02.bh, fifa.fat.\n");
}

// The lock file stays, and neither report names it.
TEST(SharedHoldTest, TheLockFileStaysAndNoReportNamesIt) {
  const TempFolder folder;
  MakeUpToDate(folder);
  ASSERT_TRUE(folder.Has(kLockFileName));
  EXPECT_EQ(std::filesystem::file_size(folder / kLockFileName), 0u);
  for (const char* report : {"--check", "--list"}) {
    for (const bool json : {false, true}) {
      std::vector<std::string> arguments = {report, folder.path().string()};
      if (json) arguments.insert(arguments.begin(), "--json");
      const ProgramResult result = RunBigindex(arguments);
      EXPECT_EQ(result.status, 0) << report << result.err;
      EXPECT_EQ((result.out + result.err).find(kLockFileName), std::string::npos)
          << report << (json ? " --json" : "") << ":\n"
          << result.out << result.err;
    }
  }
}

}  // namespace
}  // namespace bigindex
