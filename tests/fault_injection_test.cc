// Every system call that a run over a small folder makes, made to fail in
// turn, on the real disk through the real POSIX file services, reading through
// io_uring and with preads only: whatever fails, the run ends with status 2 and
// a sentence naming the file, nothing of the folder is lost, and the next run
// repairs it. The one exception is the folder's final flush: every file is new
// by then, so the run ends with 0 and a warning.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>

#include "app/run.h"
#include "support/archive_builder.h"
#include "support/failing_posix_calls.h"
#include "support/power_cut_posix_calls.h"
#include "support/recording_progress.h"
#include "support/temp_folder.h"

namespace bigindex {
namespace {

using testing::FailingPosixCalls;
using testing::FolderSnapshot;
using testing::PowerCutPosixCalls;
using testing::RecordingProgress;
using testing::SampleArchive;
using testing::Snapshot;
using testing::TempFolder;

// Two archives, one stale index file, one index file still missing, a
// leftover temporary file and a file that is none of the program's business.
void Populate(const TempFolder& folder) {
  folder.Write("zdata_01.big", SampleArchive(1));
  folder.Write("zdata_07.big", SampleArchive(7));
  folder.Write("zdata_01.bh", std::vector<uint8_t>(700, 0xAA));
  folder.Write("fifa.fat", std::vector<uint8_t>(3000, 0xBB));
  folder.Write("zdata_07.bh.bigindex-tmp", {1, 2, 3});
  folder.Write("notes.txt", {'h', 'i'});
}

int RunWith(std::shared_ptr<PosixCalls> calls, const TempFolder& folder, Progress& progress) {
  const std::unique_ptr<FileSystem> files = NewPosixFileSystem(std::move(calls));
  return Form_Load(*files, folder.path(), progress);
}

// The calls, reading through io_uring where the system allows it, or with
// preads only.
std::shared_ptr<FailingPosixCalls> NewCalls(bool refuse_ring) {
  auto calls = std::make_shared<FailingPosixCalls>();
  if (refuse_ring) calls->RefuseRing();
  return calls;
}

class FaultInjectionTest : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Reads, FaultInjectionTest, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Preads" : "Ring"; });

TEST_P(FaultInjectionTest, EveryFailingCallEndsTheRunAndLosesNothing) {
  const TempFolder clean;
  Populate(clean);
  const FolderSnapshot before = Snapshot(clean.path());
  const auto counting = NewCalls(GetParam());
  RecordingProgress progress;
  ASSERT_EQ(RunWith(counting, clean, progress), 0) << progress.error;
  const FolderSnapshot after = Snapshot(clean.path());
  // The leftover is gone either way, once the run has got that far.
  FolderSnapshot before_without_leftover = before;
  before_without_leftover.erase("zdata_07.bh.bigindex-tmp");

  int tried = 0;
  for (int k = 0; k < FailingPosixCalls::kKindCount; ++k) {
    const auto kind = FailingPosixCalls::Kind(k);
    if (kind == FailingPosixCalls::kRingSubmit && !counting->RingSetUp()) {
      EXPECT_EQ(counting->Calls(kind), 0);
      continue;
    }
    ASSERT_GT(counting->Calls(kind), 0) << FailingPosixCalls::KindName(kind);
    for (int n = 1; n <= counting->Calls(kind); ++n, ++tried) {
      SCOPED_TRACE(FailingPosixCalls::KindName(kind) + " number " + std::to_string(n));
      const TempFolder folder;
      Populate(folder);
      const auto failing = NewCalls(GetParam());
      failing->FailCall(kind, n);
      RecordingProgress failed;
      const bool final_flush = kind == FailingPosixCalls::kFlush && n == counting->Calls(kind);
      EXPECT_EQ(RunWith(failing, folder, failed), final_flush ? 0 : 2);
      ASSERT_TRUE(failing->Failed());
      EXPECT_EQ(failed.completion.empty(), !final_flush);
      const std::string& message = final_flush ? failed.warnings.at(0) : failed.error;
      EXPECT_EQ(message.rfind("Cannot ", 0), 0u) << message;
      EXPECT_NE(message.find(folder.path().string()), std::string::npos) << message;
      EXPECT_NE(message.find(std::strerror(FailingPosixCalls::FailureErrno(kind))),
                std::string::npos)
          << message;
      // Its code names what failed, with the system's own number.
      const Message& coded = final_flush ? failed.warning_messages.at(0) : failed.failure;
      EXPECT_EQ(coded.code == MessageCode::folder_not_flushed, final_flush) << message;
      EXPECT_NE(coded.code, MessageCode::unclassified) << message;
      EXPECT_EQ(coded.fields.system_error, uint64_t(FailingPosixCalls::FailureErrno(kind)))
          << message;

      const FolderSnapshot actual = Snapshot(folder.path());
      if (!failing->RenamedBeforeFailure()) {
        EXPECT_TRUE(actual == before || actual == before_without_leftover);
      }
      EXPECT_EQ(testing::NeitherOldNorNew(before, after, actual), std::vector<std::string>{});

      RecordingProgress next;
      EXPECT_EQ(RunWith(std::make_shared<PosixCalls>(), folder, next), 0) << next.error;
      EXPECT_EQ(Snapshot(folder.path()), after);
    }
  }
  std::cout << "Fault points tried: " << tried << " (";
  for (int k = 0; k < FailingPosixCalls::kKindCount; ++k) {
    const auto kind = FailingPosixCalls::Kind(k);
    std::cout << (k ? ", " : "") << FailingPosixCalls::KindName(kind) << " "
              << counting->Calls(kind);
  }
  std::cout << ")\n";
  RecordProperty("fault_points", tried);
}

// What the run asks of the disk, in order: each temporary file is created,
// written, flushed and closed before the first rename, and the folder is
// flushed after the last.
TEST(DurabilityTest, EveryFileIsFlushedBeforeTheRenamesAndTheFolderAfter) {
  using Call = FailingPosixCalls::Call;
  const TempFolder folder;
  Populate(folder);
  const auto calls = std::make_shared<FailingPosixCalls>();
  RecordingProgress progress;
  ASSERT_EQ(RunWith(calls, folder, progress), 0) << progress.error;
  const std::vector<Call>& log = calls->Log();
  const auto first_rename = std::ranges::find(log, FailingPosixCalls::kRename, &Call::kind);
  ASSERT_NE(first_rename, log.end());
  for (const char* name : {"zdata_01.bh", "zdata_07.bh", "fifa.fat"}) {
    SCOPED_TRACE(name);
    const std::string temporary = (folder / name).string() + ".bigindex-tmp";
    std::vector<FailingPosixCalls::Kind> done;
    for (auto call = log.begin(); call != first_rename; ++call) {
      if (call->path == temporary && (done.empty() || done.back() != call->kind))
        done.push_back(call->kind);
    }
    EXPECT_EQ(done, (std::vector{FailingPosixCalls::kOpen, FailingPosixCalls::kWrite,
                                 FailingPosixCalls::kFlush, FailingPosixCalls::kClose}));
    EXPECT_NE(std::find(first_rename, log.end(),
                        Call{FailingPosixCalls::kRename, (folder / name).string()}),
              log.end());
  }
  EXPECT_EQ(log.back(), (Call{FailingPosixCalls::kFlush, folder.path().string()}));
}

// The power cut after every call of a run in turn: whatever a restart finds
// of each index file is whole, old or new, never torn or lost; and once the
// run has said it is done, a power cut loses nothing of it.
TEST(DurabilityTest, APowerCutAtAnyMomentLeavesEveryIndexFileWhole) {
  const TempFolder clean;
  Populate(clean);
  const FolderSnapshot before = Snapshot(clean.path());
  const auto counting = std::make_shared<PowerCutPosixCalls>(clean.path(), 1 << 30);
  RecordingProgress progress;
  ASSERT_EQ(RunWith(counting, clean, progress), 0) << progress.error;
  const FolderSnapshot after = Snapshot(clean.path());
  for (const auto& [name, bytes] : counting->Survivors()) {
    if (name.ends_with(".bigindex-tmp")) continue;
    EXPECT_EQ(bytes, after.at(name).bytes) << name << " lost after a completed run";
  }

  for (int cut = 0; cut < counting->Calls(); ++cut) {
    SCOPED_TRACE("power cut after call " + std::to_string(cut));
    const TempFolder folder;
    Populate(folder);
    const auto calls = std::make_shared<PowerCutPosixCalls>(folder.path(), cut);
    RecordingProgress cut_short;
    RunWith(calls, folder, cut_short);
    const auto survivors = calls->Survivors();
    for (const char* name : {"zdata_01.bh", "zdata_07.bh", "fifa.fat"}) {
      const auto found = survivors.find(name);
      if (found == survivors.end()) {
        EXPECT_FALSE(before.contains(name)) << name << " lost";
        continue;
      }
      const bool old_bytes = before.contains(name) && found->second == before.at(name).bytes;
      EXPECT_TRUE(old_bytes || found->second == after.at(name).bytes) << name << " torn";
    }
  }
}

}  // namespace
}  // namespace bigindex
