#include "run/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "base/error.h"
#include "display/completion_text.h"
#include "display/message_box_text.h"
#include "run/data_folder.h"
#include "run/exit_status.h"
#include "run/replace_files.h"
#include "support/archive_builder.h"
#include "support/memory_file_system.h"
#include "support/recording_progress.h"

namespace bigindex {
namespace {

using testing::ArchiveBuilder;
using testing::MemoryFileSystem;
using testing::RecordingProgress;
using Operation = MemoryFileSystem::Operation;

TEST(CompletionMessageTest, ElapsedTextAndMessage) {
  struct Case {
    float seconds;
    char separator;
    std::string text;
  };
  const Case cases[] = {
      {3.5f, '.', "3.5"},
      {3.5f, ',', "3,5"},
      {12.0f, '.', "12"},
      {0.0f, '.', "0"},
      {0.1234567f, ',', "0,1234567"},
      {1234.5678f, '.', "1234.568"},
  };
  for (const Case& c : cases) EXPECT_EQ(ElapsedText(c.seconds, c.separator), c.text) << c.text;
  RunSummary summary;
  summary.seconds = 3.5;
  EXPECT_EQ(BoxLines(CompletionLines(summary, '.')),
            "The fat and bh files were rebuilt successfully!!!\rTime taken   3.5 seconds.");
}

// Whatever ends an action, the user reads one sentence of ours, never a
// library's own text alone, and the status is a failure.
TEST(StatusOfTest, EveryFailureBecomesOneSentenceAndTheFailureStatus) {
  struct Case {
    std::function<int()> action;
    int status;
    std::string shown;
  };
  const std::filesystem::path path = "/data/fifa.fat";
  const std::string no_entry = std::make_error_code(std::errc::no_such_file_or_directory).message();
  const Case cases[] = {
      {[] { return kOutOfDate; }, kOutOfDate, ""},
      {[]() -> int { throw Error(MessageCode::cannot_read, {.file = "x", .reason = "broken"}); },
       kFailure, "Cannot read x: broken."},
      {[]() -> int { throw std::bad_alloc(); }, kFailure,
       "There is not enough memory for the archives of this folder; close other programs, then "
       "run bigindex again."},
      {[&]() -> int {
         throw std::filesystem::filesystem_error(
             "library text", path, std::make_error_code(std::errc::no_such_file_or_directory));
       },
       kFailure, "Cannot use " + DisplayPath(path) + ": " + no_entry + "."},
      {[]() -> int { throw std::runtime_error("odd"); }, kFailure,
       "Something unforeseen went wrong: odd; please report it to bigindex's authors."},
  };
  for (const Case& c : cases) {
    std::string shown;
    EXPECT_EQ(StatusOf(c.action, [&](const Message& failure) { shown = Render(failure); }),
              c.status);
    EXPECT_EQ(shown, c.shown);
  }
}

class RunTest : public ::testing::Test {
 protected:
  RunTest() {
    files_.folders.insert(kFolder);
    files_.files[ArchivePath(kFolder, 3)] = ArchiveBuilder().Add("a", {1, 2}).Build();
    files_.files[ArchivePath(kFolder, 12)] =
        ArchiveBuilder().Add("b", {3, 4}).Add("c", {5, 6}).Build();
    files_.files[BhPath(kFolder, 3)] = {9, 9, 9};
    files_.files[FatPath(kFolder)] = {8, 8};
  }

  int Run() { return StartRun(files_, kFolder, progress_).status; }

  const std::filesystem::path kFolder = "/data";
  MemoryFileSystem files_;
  RecordingProgress progress_;
};

// One listing finds the archives and a killed run's leftovers alike: its
// temporary file goes, its kept copy goes back where its file is missing.
TEST_F(RunTest, OneListingOfTheFolderFindsTheLeftoversToo) {
  files_.files[TemporaryPath(BhPath(kFolder, 12))] = {1};
  files_.files.erase(BhPath(kFolder, 3));
  files_.files[KeptPath(BhPath(kFolder, 3))] = {9, 9, 9};
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(files_.Calls(Operation::kList), 1);
  EXPECT_FALSE(files_.files.contains(TemporaryPath(BhPath(kFolder, 12))));
  EXPECT_FALSE(files_.files.contains(KeptPath(BhPath(kFolder, 3))));
  EXPECT_NE(files_.files.at(BhPath(kFolder, 3)), (std::vector<uint8_t>{9, 9, 9}));
}

TEST_F(RunTest, FillGrowsAfterEachArchiveAndAfterTheTable) {
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(progress_.fills, (std::vector<float>{0, 2125, 4250, 6375}));
  EXPECT_EQ(progress_.shown, 1);
  EXPECT_EQ(progress_.events, 3);
  EXPECT_EQ(progress_.completion.rfind("The fat and bh files were rebuilt successfully!!!\r", 0),
            0u);
  EXPECT_EQ(files_.files[BhPath(kFolder, 12)].size(), 32u);
  EXPECT_EQ(files_.files[FatPath(kFolder)].size(), 1612u + 36);
  EXPECT_EQ(files_.files.size(), 5u);  // no temporary file left
}

TEST_F(RunTest, ReadOnlyTargetStopsBeforeAnyDirectoryIsRead) {
  files_.read_only.insert(BhPath(kFolder, 12));
  files_.files[BhPath(kFolder, 12)] = {7};
  const auto before = files_.files;
  EXPECT_EQ(Run(), 2);
  // Each system names its own cure.
  EXPECT_EQ(progress_.error,
            Render({ReadOnlyTargetCode(), {.file = DisplayPath(BhPath(kFolder, 12))}}));
  EXPECT_EQ(files_.Calls(Operation::kWrite), 0);
  EXPECT_EQ(files_.files, before);
}

TEST_F(RunTest, InUseTargetIsReported) {
  files_.in_use.insert(FatPath(kFolder));
  EXPECT_EQ(Run(), 2);
  EXPECT_NE(progress_.error.find("fifa.fat is in use by another program"), std::string::npos);
}

TEST_F(RunTest, FailedTemporaryWriteLeavesTheFolderAsItWas) {
  const auto before = files_.files;
  files_.FailAfter(Operation::kWrite, 2);  // the third image: fifa.fat
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(files_.files, before);
  EXPECT_EQ(progress_.completion, "");
}

TEST_F(RunTest, FailedRenamePutsBackWhatWasReplaced) {
  const auto before = files_.files;
  files_.FailAfter(Operation::kRename, 1);  // zdata_12.bh
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(progress_.error, "Cannot use " + DisplayPath(BhPath(kFolder, 12)) +
                                 ": injected fault; the index files replaced before it were put "
                                 "back (zdata_03.bh), so nothing was changed.");
  EXPECT_EQ(files_.files, before);
}

TEST_F(RunTest, AnOldFileThatCannotBeKeptLeavesTheFolderAsItWas) {
  const auto before = files_.files;
  files_.FailAfter(Operation::kKeep, 2);  // fifa.fat's
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(progress_.error,
            "Cannot use " + DisplayPath(FatPath(kFolder)) + ".bigindex-old: injected fault.");
  EXPECT_EQ(files_.files, before);
}

TEST_F(RunTest, NamesInAnotherCaseAreTheFilesOfTheirSlots) {
  files_.files["/data/ZDATA_40.BIG"] = files_.files[ArchivePath(kFolder, 12)];
  files_.files["/data/FIFA.FAT"] = std::move(files_.files[FatPath(kFolder)]);
  files_.files.erase(FatPath(kFolder));
  EXPECT_EQ(Run(), 0) << progress_.error;
  EXPECT_EQ(files_.files["/data/zdata_40.bh"].size(), 32u);
  EXPECT_EQ(files_.files["/data/FIFA.FAT"].size(), 1612u + 12 * 5);
  EXPECT_FALSE(files_.files.contains(FatPath(kFolder)));

  files_.files["/data/Zdata_03.BIG"] = {};
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(progress_.error,
            DisplayPath(kFolder) +
                " holds both Zdata_03.BIG and zdata_03.big, names that differ only in case, so "
                "the game may read either; remove one of them, then run bigindex again.");
}

// A killed run's copy of an old file: removed where its file is there, put
// back where it is missing, before anything else is written.
TEST_F(RunTest, KeptCopiesOfAKilledRunAreRemovedOrPutBack) {
  files_.files["/data/zdata_03.bh.bigindex-old"] = {1};
  files_.files.erase(FatPath(kFolder));
  files_.files["/data/fifa.fat.bigindex-old"] = {7};
  files_.FailAfter(Operation::kWrite, 0);
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(files_.files[BhPath(kFolder, 3)], (std::vector<uint8_t>{9, 9, 9}));
  EXPECT_EQ(files_.files[FatPath(kFolder)], (std::vector<uint8_t>{7}));
  EXPECT_EQ(files_.files.size(), 4u);
}

TEST_F(RunTest, LeftoverTemporariesOfAKilledRunAreRemoved) {
  files_.files["/data/zdata_40.bh.bigindex-tmp"] = {1};
  files_.files["/data/fifa.fat.bigindex-tmp"] = {1};
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(files_.files.contains("/data/zdata_40.bh.bigindex-tmp"));
  EXPECT_FALSE(files_.files.contains("/data/fifa.fat.bigindex-tmp"));
}

TEST_F(RunTest, BrokenArchiveNamesItselfAndChangesNothing) {
  files_.files[ArchivePath(kFolder, 12)].resize(20);
  const auto before = files_.files;
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(progress_.error.rfind(DisplayPath(ArchivePath(kFolder, 12)) + " is damaged", 0), 0u)
      << progress_.error;
  EXPECT_EQ(files_.files, before);
  EXPECT_EQ(files_.Calls(Operation::kWrite), 0);
}

TEST_F(RunTest, CopiesInTheVirtualStoreAreNamedWithTheCureAndKept) {
  const std::filesystem::path store = "/store/data";
  EXPECT_EQ(StartRun(files_, kFolder, progress_, store).status, 0);
  EXPECT_EQ(progress_.completion.find("Copies"), std::string::npos);  // none yet

  files_.files[FatPath(store)] = {1};
  files_.files[BhPath(store, 12)] = {2};
  EXPECT_EQ(StartRun(files_, kFolder, progress_, store).status, 0);
  const std::string warning = "\r\rCopies of this folder's files lie in " + DisplayPath(store) +
                              ": zdata_12.bh, fifa.fat; the game may read these copies instead "
                              "of the data folder's own files. Delete them to end it; if an "
                              "archive among them is one you want, move that archive into the "
                              "data folder first, then run bigindex again.";
  EXPECT_TRUE(progress_.completion.ends_with(warning)) << progress_.completion;
  EXPECT_EQ(files_.files[FatPath(store)], std::vector<uint8_t>{1});
}

// Once the renames are done every index file is new, whatever fails after
// them: the VirtualStore that cannot be looked at is a warning of a run that
// succeeded, not a failure.
TEST_F(RunTest, AFailureAfterTheRenamesIsAWarningOfARunThatSucceeded) {
  const std::filesystem::path store = "/store/data";
  files_.unexaminable.insert(ArchivePath(store, 1));
  const RunOutcome outcome = StartRun(files_, kFolder, progress_, store);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_FALSE(outcome.failure);
  ASSERT_EQ(outcome.summary.warnings.size(), 1u);
  EXPECT_EQ(outcome.summary.warnings[0].code, MessageCode::failed_after_the_renames);
  EXPECT_EQ(progress_.warnings,
            std::vector<std::string>{"Cannot examine " + DisplayPath(ArchivePath(store, 1)) +
                                     ": Access is denied; every index file is new and complete "
                                     "all the same."});
  EXPECT_EQ(progress_.completion.rfind("The fat and bh files were rebuilt successfully!!!", 0), 0u);
  EXPECT_NE(files_.files.at(FatPath(kFolder)), (std::vector<uint8_t>{8, 8}));
}

// What the JSON document is made of: the archives read, the files written,
// and each warning as data, in the order shown, the VirtualStore's last.
TEST_F(RunTest, TheOutcomeHoldsWhatTheRunDidAndItsWarnings) {
  const std::filesystem::path store = "/store/data";
  files_.files[FatPath(store)] = {1};
  files_.FailAfter(Operation::kSyncFolder, 0);
  const RunOutcome outcome = StartRun(files_, kFolder, progress_, store);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_FALSE(outcome.failure);
  const RunSummary& summary = outcome.summary;
  ASSERT_EQ(summary.archives.size(), 2u);
  EXPECT_EQ(summary.archives[1].name, "zdata_12.big");
  EXPECT_EQ(summary.archives[1].entries, 2);
  ASSERT_EQ(summary.index_files.size(), 3u);
  EXPECT_EQ(summary.index_files[2].name, "fifa.fat");
  EXPECT_EQ(summary.index_files[2].bytes, 1612u + 36);
  EXPECT_EQ(summary.entries, 3);
  ASSERT_EQ(summary.warnings.size(), 1u);
  EXPECT_EQ(summary.warnings[0].code, MessageCode::folder_not_flushed);
  EXPECT_EQ(progress_.warnings, std::vector<std::string>{Render(summary.warnings[0])});
  ASSERT_TRUE(summary.virtual_store_copies);
  EXPECT_EQ(summary.virtual_store_copies->code, MessageCode::virtual_store_copies);
  EXPECT_EQ(summary.virtual_store_copies->fields.files, std::vector<std::string>{"fifa.fat"});
  EXPECT_TRUE(progress_.completion.ends_with("\r\r" + Render(*summary.virtual_store_copies)));
}

// However long the player leaves a warning's box open, the time is the run's
// own: the whole call lasts at least the run's time and the box's.
TEST_F(RunTest, TheTimeTakenLeavesOutTheWarningsBox) {
  files_.files[ArchivePath(kFolder, 20)] = {1, 2, 3};  // too short: a warning
  progress_.warning_open = std::chrono::milliseconds(300);
  const auto start = std::chrono::steady_clock::now();
  const RunOutcome outcome = StartRun(files_, kFolder, progress_);
  const std::chrono::duration<double> whole = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(outcome.status, 0);
  ASSERT_EQ(progress_.warnings.size(), 1u);
  EXPECT_LE(outcome.summary.seconds + 0.3, whole.count());
  EXPECT_TRUE(progress_.completion.ends_with(
      " " + ElapsedText(float(outcome.summary.seconds), '.') + " seconds."))
      << progress_.completion;
}

TEST_F(RunTest, AFailedRunKeepsTheWarningsShownBeforeIt) {
  files_.files[ArchivePath(kFolder, 20)] = {1, 2, 3};  // too short: a warning
  files_.FailAfter(Operation::kRename, 0);
  const RunOutcome outcome = StartRun(files_, kFolder, progress_);
  EXPECT_EQ(outcome.status, 2);
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(progress_.error, Render(*outcome.failure));
  ASSERT_EQ(outcome.summary.warnings.size(), 1u);
  EXPECT_EQ(outcome.summary.warnings[0].code, MessageCode::archive_too_short);
  EXPECT_EQ(outcome.summary.warnings[0].fields.archive, DisplayPath(ArchivePath(kFolder, 20)));
}

}  // namespace
}  // namespace bigindex
