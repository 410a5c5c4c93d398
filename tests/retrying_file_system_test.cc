// Changes refused for a moment, as while an antivirus holds a file just
// written, are tried again; lasting refusals are not.

#include "platform/retrying_file_system.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "run/run.h"
#include "support/archive_builder.h"
#include "support/memory_file_system.h"
#include "support/recording_progress.h"

namespace bigindex {
namespace {

using testing::ArchiveBuilder;
using testing::MemoryFileSystem;
using testing::RecordingProgress;
using Fault = MemoryFileSystem::Fault;
using Operation = MemoryFileSystem::Operation;
using std::chrono::milliseconds;

const std::filesystem::path kFolder = "/data";

MemoryFileSystem SampleFolder() {
  MemoryFileSystem files;
  files.folders.insert(kFolder);
  files.files[ArchivePath(kFolder, 3)] = ArchiveBuilder().Add("a", {1, 2}).Build();
  files.files[ArchivePath(kFolder, 12)] = ArchiveBuilder().Add("b", {3, 4}).Build();
  files.files[BhPath(kFolder, 3)] = {9, 9, 9};
  files.files[FatPath(kFolder)] = {8, 8};
  return files;
}

struct Outcome {
  int status;
  std::string error;
  std::vector<milliseconds> waits;
};

Outcome RunWithRetries(MemoryFileSystem& files) {
  Outcome outcome;
  RetryingFileSystem retrying(files, [&](milliseconds wait) { outcome.waits.push_back(wait); });
  RecordingProgress progress;
  outcome.status = StartRun(
                       retrying, [&] { return RunPlace{.folder = kFolder}; }, progress)
                       .status;
  outcome.error = progress.error;
  return outcome;
}

TEST(RetryingFileSystemTest, APassingFaultOnAnyCallOfAnyChangeIsOvercome) {
  MemoryFileSystem clean = SampleFolder();
  ASSERT_EQ(RunWithRetries(clean).status, 0);
  for (const Operation operation : {Operation::kWrite, Operation::kRename, Operation::kRemove}) {
    for (int n = 1; n <= clean.Calls(operation); ++n) {
      MemoryFileSystem files = SampleFolder();
      files.FailAfter(operation, n - 1, Fault::kPassing);
      const Outcome outcome = RunWithRetries(files);
      EXPECT_EQ(outcome.status, 0) << outcome.error;
      EXPECT_EQ(outcome.waits, std::vector<milliseconds>{milliseconds(10)});
      EXPECT_EQ(files.files, clean.files) << "call " << n << " of " << int(operation);
    }
  }
}

TEST(RetryingFileSystemTest, AFaultThatDoesNotPassEndsTheRunAfterTheBoundedWaits) {
  MemoryFileSystem files = SampleFolder();
  const auto before = files.files;
  files.FailAfter(Operation::kRename, 1, Fault::kPassing, 1000);  // after the journal's
  const Outcome outcome = RunWithRetries(files);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.error, "Cannot use " + DisplayPath(BhPath(kFolder, 3)) +
                               ": injected fault; no index file had been replaced yet, so "
                               "nothing was changed.");
  const std::vector<milliseconds> waits = {milliseconds(10), milliseconds(20),  milliseconds(40),
                                           milliseconds(80), milliseconds(160), milliseconds(320),
                                           milliseconds(640)};
  // The rename, then the removal of each temporary file left, all held.
  EXPECT_EQ(std::vector<milliseconds>(outcome.waits.begin(), outcome.waits.begin() + 7), waits);
  EXPECT_EQ(files.Calls(Operation::kRename), 1 + RetryingFileSystem::kAttempts);
  EXPECT_EQ(files.files, before);
}

TEST(RetryingFileSystemTest, LastingFaultsAndMissingRightsFailAtOnce) {
  {
    MemoryFileSystem files = SampleFolder();
    files.FailAfter(Operation::kRename, 0, Fault::kLasting);
    const Outcome outcome = RunWithRetries(files);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(outcome.waits.empty());
    EXPECT_EQ(files.Calls(Operation::kRename), 1);
  }
  {
    MemoryFileSystem files = SampleFolder();
    const auto before = files.files;
    files.unwritable.insert(kFolder);
    const Outcome outcome = RunWithRetries(files);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(outcome.waits.empty());
    EXPECT_EQ(outcome.error,
              "Cannot change the files in " + DisplayPath(kFolder) +
                  ": your account may not write there; run bigindex as administrator "
                  "(right-click it, then \"Run as administrator\"), or give your account write "
                  "access to the folder.");
    EXPECT_EQ(files.files, before);
  }
}

}  // namespace
}  // namespace bigindex
