#include "run/run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "base/error.h"
#include "display/completion_text.h"
#include "display/message_box_text.h"
#include "run/data_folder.h"
#include "run/exit_status.h"
#include "run/journal.h"
#include "run/replace_files.h"
#include "support/archive_builder.h"
#include "support/error_of.h"
#include "support/memory_file_system.h"
#include "support/recording_progress.h"

namespace bigindex {
namespace {

using testing::ArchiveBuilder;
using testing::ErrorOf;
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
       "Something unforeseen went wrong: odd; please report it to " BIGINDEX_BUG_ADDRESS "."},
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

  int Run() {
    return StartRun(
               files_, [&] { return RunPlace{.folder = kFolder}; }, progress_)
        .status;
  }

  const std::filesystem::path kFolder = "/data";
  MemoryFileSystem files_;
  RecordingProgress progress_;
};

// A stopped run's leftovers, as its journal names them: its temporary file
// goes, its kept copy goes back where its file is missing, under the name
// the folder gives that file; a file of the user's at such a name stays,
// and the run makes its own beside it under the next free name.
TEST_F(RunTest, AStoppedRunsJournalAloneSaysWhatItLeft) {
  files_.files["/data/zdata_12.bh.bigindex-tmp"] = {1};
  files_.files["/data/Fifa.Fat.Bigindex-Old"] = {2};  // the user's
  files_.files.erase(BhPath(kFolder, 3));
  files_.files["/data/zdata_03.bh.bigindex-old"] = {9, 9, 9};
  const Leftover leftovers[] = {
      {Leftover::Kind::kTemporary, "zdata_12.bh.bigindex-tmp", "zdata_12.bh", 32, std::nullopt},
      {Leftover::Kind::kKeptCopy, "zdata_03.bh.bigindex-old", "ZDATA_03.BH", 3, std::nullopt},
  };
  const std::string journal = JournalText(leftovers);
  files_.files[JournalPath(kFolder)].assign(journal.begin(), journal.end());
  files_.FailAfter(Operation::kWrite, 1);  // the first temporary
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(progress_.error,
            "Cannot use " + DisplayPath(TemporaryPath(BhPath(kFolder, 3))) + ": injected fault.");
  EXPECT_FALSE(files_.files.contains("/data/zdata_12.bh.bigindex-tmp"));
  EXPECT_FALSE(files_.files.contains("/data/zdata_03.bh.bigindex-old"));
  EXPECT_EQ(files_.files.at(BhPath(kFolder, 3)), (std::vector<uint8_t>{9, 9, 9}));
  EXPECT_FALSE(files_.files.contains(JournalPath(kFolder)));

  EXPECT_EQ(Run(), 0) << progress_.error;
  EXPECT_EQ(files_.files.at("/data/Fifa.Fat.Bigindex-Old"), std::vector<uint8_t>{2});
  EXPECT_EQ(files_.files.size(), 6u);  // the archives, the index files and the user's file
}

// Only what matches the journal is the run's: a file longer than its
// temporary was to be came later, as did one other than the file recorded,
// and a journal cut short names nothing.
TEST_F(RunTest, WhatTheJournalDoesNotRecogniseIsLeftAlone) {
  const std::filesystem::path there = "/data/fifa.fat.bigindex-tmp";
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;        // at the temporary's name
    std::optional<FileIdentity> made;  // as the journal recorded it
    bool cut_short;
  };
  files_.files[there] = {9};
  const Case cases[] = {
      {"longer than planned", {1, 2, 3}, std::nullopt, false},
      {"not the file made", {1}, files_.Identify(there), false},
      {"journal cut short", {1}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files_.files[there] = c.bytes;
    const Leftover temporary = {Leftover::Kind::kTemporary, there.filename(), "fifa.fat", 2,
                                c.made};
    std::string journal = JournalText(std::span(&temporary, 1));
    if (c.cut_short) journal.resize(journal.size() - 2);
    files_.files[JournalPath(kFolder)].assign(journal.begin(), journal.end());
    EXPECT_EQ(Run(), 0) << progress_.error;
    EXPECT_EQ(files_.files.at(there), c.bytes);
    EXPECT_FALSE(files_.files.contains(JournalPath(kFolder)));
  }
  // What the journal recorded, as it was made, is the run's.
  const Leftover made = {Leftover::Kind::kTemporary, there.filename(), "fifa.fat", 2,
                         files_.Identify(there)};
  const std::string journal = JournalText(std::span(&made, 1));
  files_.files[JournalPath(kFolder)].assign(journal.begin(), journal.end());
  EXPECT_EQ(Run(), 0) << progress_.error;
  EXPECT_FALSE(files_.files.contains(there));
}

// A run that finds readers waits for them, telling once, and goes on as
// soon as they let go; one that finds another run, or readers that stay
// past its patience, fails. A reader shares the folder with readers and
// never waits for a run.
TEST_F(RunTest, ARunWaitsForReadersButNeverForAnotherRun) {
  const auto hold = [&](HoldKind kind, int& told, bool readers_let_go) {
    return ErrorOf([&] {
      HoldDataFolder(files_, kFolder,
                     {.kind = kind, .patience = std::chrono::milliseconds(30), .waiting = [&] {
                        ++told;
                        if (readers_let_go) files_.read_elsewhere.clear();
                      }});
    });
  };
  const std::string held = "Another run of bigindex is using " + DisplayPath(kFolder) +
                           "; wait until it has finished, then run bigindex again.";
  const struct {
    const char* what;
    bool run_holds;
    HoldKind kind;
    bool readers_let_go;
    std::string error;
    int told;
  } cases[] = {
      {"run, readers that let go", false, HoldKind::kExclusive, true, "", 1},
      {"run, readers that stay", false, HoldKind::kExclusive, false, held, 1},
      {"run, another run", true, HoldKind::kExclusive, false, held, 0},
      {"reader, readers", false, HoldKind::kShared, false, "", 0},
      {"reader, a run", true, HoldKind::kShared, false, held, 0},
  };
  for (const auto& c : cases) {
    files_.read_elsewhere = {kFolder};
    files_.held_elsewhere.clear();
    if (c.run_holds) files_.held_elsewhere = {kFolder};
    int told = 0;
    EXPECT_EQ(hold(c.kind, told, c.readers_let_go), c.error) << c.what;
    EXPECT_EQ(told, c.told) << c.what;
  }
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

// The targets are looked at before any archive is read: a damaged archive
// behind a read-only target is not what the player is told first.
TEST_F(RunTest, ReadOnlyTargetStopsBeforeAnyDirectoryIsRead) {
  files_.read_only.insert(BhPath(kFolder, 12));
  files_.files[BhPath(kFolder, 12)] = {7};
  files_.files[ArchivePath(kFolder, 3)] = {
      'B',  'I',  'G',  'F',  0, 0, 0, 16,
      0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};  // an entry count beyond any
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
  files_.FailAfter(Operation::kWrite, 3);  // after the journal, the third image: fifa.fat
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(files_.files, before);
  EXPECT_EQ(progress_.completion, "");
}

TEST_F(RunTest, FailedRenamePutsBackWhatWasReplaced) {
  const auto before = files_.files;
  files_.FailAfter(Operation::kRename, 2);  // after the journal's, zdata_12.bh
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
                " holds files whose names differ only in case (Zdata_03.BIG, zdata_03.big), so "
                "the game may read any of them; keep one, remove the others, then run bigindex "
                "again.");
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
  EXPECT_EQ(
      StartRun(
          files_, [&] { return RunPlace{.folder = kFolder, .virtual_store = store}; }, progress_)
          .status,
      0);
  EXPECT_EQ(progress_.completion.find("Copies"), std::string::npos);  // none yet

  files_.files[FatPath(store)] = {1};
  files_.files[BhPath(store, 12)] = {2};
  EXPECT_EQ(
      StartRun(
          files_, [&] { return RunPlace{.folder = kFolder, .virtual_store = store}; }, progress_)
          .status,
      0);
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
  const RunOutcome outcome = StartRun(
      files_, [&] { return RunPlace{.folder = kFolder, .virtual_store = store}; }, progress_);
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
  files_.FailAfter(Operation::kSyncFolder, 2);  // after the journal's two, the renames' flush
  const RunOutcome outcome = StartRun(
      files_, [&] { return RunPlace{.folder = kFolder, .virtual_store = store}; }, progress_);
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
  const RunOutcome outcome = StartRun(
      files_, [&] { return RunPlace{.folder = kFolder}; }, progress_);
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
  const RunOutcome outcome = StartRun(
      files_, [&] { return RunPlace{.folder = kFolder}; }, progress_);
  EXPECT_EQ(outcome.status, 2);
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(progress_.error, Render(*outcome.failure));
  ASSERT_EQ(outcome.summary.warnings.size(), 1u);
  EXPECT_EQ(outcome.summary.warnings[0].code, MessageCode::archive_too_short);
  EXPECT_EQ(outcome.summary.warnings[0].fields.archive, DisplayPath(ArchivePath(kFolder, 20)));
}

}  // namespace
}  // namespace bigindex
