// Every system call that a run over a small folder makes, made to fail in
// turn, on the real disk through the real POSIX file services, reading through
// io_uring and with preads only: whatever fails, the run ends with status 2 and
// a sentence naming the file, nothing of the folder is lost, and the next run
// repairs it. The one exception is the folder's final flush: every file is new
// by then, so the run ends with 0 and a warning.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/program.h"
#include "language/language.h"
#include "run/run.h"
#include "support/archive_builder.h"
#include "support/error_of.h"
#include "support/failing_posix_calls.h"
#include "support/power_cut_posix_calls.h"
#include "support/recording_progress.h"
#include "support/scoped.h"
#include "support/temp_folder.h"

namespace bigindex {
namespace {

using testing::FailingPosixCalls;
using testing::FirstCause;
using testing::FolderSnapshot;
using testing::PowerCutPosixCalls;
using testing::RecordingProgress;
using testing::SampleArchive;
using testing::ScopedVariable;
using testing::Snapshot;
using testing::TempFolder;

constexpr std::string_view kKeptSuffix = ".bigindex-old";

// Two archives, one stale index file, one index file still missing, a file
// of the user's at a temporary file's name, which no run may touch, and a
// file that is none of the program's business.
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
  return StartRun(
             *files, [&] { return RunPlace{.folder = folder.path()}; }, progress)
      .status;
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
      const int status = RunWith(failing, folder, failed);
      ASSERT_TRUE(failing->Failed());
      // Only what fails once every file is replaced (the folder's flush, the
      // removal of an old file's copy) lets the run succeed, with a warning.
      const bool all_replaced =
          failing->RenamesBeforeFailure() == counting->Calls(FailingPosixCalls::kRename);
      EXPECT_EQ(status, all_replaced ? 0 : 2);
      EXPECT_EQ(failed.completion.empty(), !all_replaced);
      const std::string& message = all_replaced ? failed.warnings.at(0) : failed.error;
      EXPECT_EQ(message.rfind("Cannot ", 0), 0u) << message;
      EXPECT_NE(message.find(folder.path().string()), std::string::npos) << message;
      EXPECT_NE(message.find(std::strerror(FailingPosixCalls::FailureErrno(kind))),
                std::string::npos)
          << message;
      // Its code names what failed, with the system's own number.
      const Message& coded = all_replaced ? failed.warning_messages.at(0) : failed.failure;
      EXPECT_EQ(coded.code == MessageCode::folder_not_flushed ||
                    coded.code == MessageCode::old_copy_left ||
                    coded.code == MessageCode::journal_left,
                all_replaced)
          << message;
      EXPECT_NE(coded.code, MessageCode::internal_failure) << message;
      EXPECT_EQ(FirstCause(coded).fields.system_error,
                uint64_t(FailingPosixCalls::FailureErrno(kind)))
          << message;

      FolderSnapshot actual = Snapshot(folder.path());
      if (all_replaced) {
        // What could not be removed, and the journal that names it.
        std::erase_if(actual, [](const auto& entry) {
          return entry.first.ends_with(kKeptSuffix) || entry.first.starts_with("bigindex.journal");
        });
        EXPECT_EQ(actual, after);
      } else {
        EXPECT_EQ(actual, before);
      }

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

// What the run asks of the disk, in order: the journal is created, written,
// flushed and closed, and the folder flushed, before any temporary file is
// made; each temporary file is created, written, flushed and closed before
// the first rename, and the folder is flushed after the last.
TEST(DurabilityTest, EveryFileIsFlushedBeforeTheRenamesAndTheFolderAfter) {
  using Call = FailingPosixCalls::Call;
  using Kinds = std::vector<FailingPosixCalls::Kind>;
  const TempFolder folder;
  Populate(folder);
  const auto calls = std::make_shared<FailingPosixCalls>();
  RecordingProgress progress;
  ASSERT_EQ(RunWith(calls, folder, progress), 0) << progress.error;
  const std::vector<Call>& log = calls->Log();
  // The calls on path before end, each kind once in a row.
  const auto done_on = [&](const std::string& path, std::vector<Call>::const_iterator end) {
    Kinds done;
    for (auto call = log.begin(); call != end; ++call) {
      if (call->path == path && (done.empty() || done.back() != call->kind))
        done.push_back(call->kind);
    }
    return done;
  };
  const Kinds written = {FailingPosixCalls::kOpen, FailingPosixCalls::kWrite,
                         FailingPosixCalls::kFlush, FailingPosixCalls::kClose};
  const auto first_temporary = std::ranges::find_if(log, [](const Call& call) {
    return call.kind == FailingPosixCalls::kOpen && call.path.ends_with(".bigindex-tmp");
  });
  const std::string journal = (folder / "bigindex.journal").string();
  EXPECT_EQ(done_on(journal, first_temporary), written);
  EXPECT_EQ(done_on(folder.path().string(), first_temporary).back(), FailingPosixCalls::kFlush);

  const auto first_rename = std::ranges::find_if(log, [&](const Call& call) {
    return call.kind == FailingPosixCalls::kRename && call.path != journal;
  });
  ASSERT_NE(first_rename, log.end());
  // The user's file holds zdata_07.bh's usual temporary name.
  const std::pair<const char*, const char*> temporaries[] = {
      {"zdata_01.bh", "zdata_01.bh.bigindex-tmp"},
      {"zdata_07.bh", "zdata_07.bh.2.bigindex-tmp"},
      {"fifa.fat", "fifa.fat.bigindex-tmp"}};
  for (const auto& [name, temporary] : temporaries) {
    SCOPED_TRACE(name);
    EXPECT_EQ(done_on((folder / temporary).string(), first_rename), written);
    EXPECT_NE(std::find(first_rename, log.end(),
                        Call{FailingPosixCalls::kRename, (folder / name).string()}),
              log.end());
  }
  EXPECT_EQ(log.back(), (Call{FailingPosixCalls::kFlush, folder.path().string()}));
}

// Whatever a restart finds of each index file is whole, old or new.
void ExpectWhole(const std::map<std::string, std::vector<uint8_t>>& survivors,
                 const FolderSnapshot& before, const FolderSnapshot& after) {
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
    // The journal, like the kept copies it names, may come back: the next
    // run removes them. The lock file is empty, and made anew by the next
    // command if lost.
    if (name.ends_with(".bigindex-tmp") || name.ends_with(kKeptSuffix) ||
        name.starts_with("bigindex.journal") || name == kLockFileName)
      continue;
    EXPECT_EQ(bytes, after.at(name).bytes) << name << " lost after a completed run";
  }

  for (int cut = 0; cut < counting->Calls(); ++cut) {
    SCOPED_TRACE("power cut after call " + std::to_string(cut));
    const TempFolder folder;
    Populate(folder);
    const auto calls = std::make_shared<PowerCutPosixCalls>(folder.path(), cut);
    RecordingProgress cut_short;
    RunWith(calls, folder, cut_short);
    ExpectWhole(calls->Survivors(), before, after);
  }
}

// The same while a failed rename has the run put back what it replaced: a
// power cut at any moment of that too leaves each index file old or new.
TEST(DurabilityTest, APowerCutWhileFilesArePutBackLeavesEveryIndexFileWhole) {
  const TempFolder clean;
  Populate(clean);
  const FolderSnapshot before = Snapshot(clean.path());
  RecordingProgress progress;
  ASSERT_EQ(RunWith(std::make_shared<PosixCalls>(), clean, progress), 0) << progress.error;
  const FolderSnapshot after = Snapshot(clean.path());
  // After the journal's rename: the second index file's, and the third's.
  for (const int failing_rename : {3, 4}) {
    const TempFolder counted;
    Populate(counted);
    const auto counting =
        std::make_shared<PowerCutPosixCalls>(counted.path(), 1 << 30, failing_rename);
    ASSERT_EQ(RunWith(counting, counted, progress), 2);
    for (int cut = 0; cut <= counting->Calls(); ++cut) {
      SCOPED_TRACE("rename " + std::to_string(failing_rename) + " failing, power cut after call " +
                   std::to_string(cut));
      const TempFolder folder;
      Populate(folder);
      const auto calls = std::make_shared<PowerCutPosixCalls>(folder.path(), cut, failing_rename);
      RecordingProgress cut_short;
      RunWith(calls, folder, cut_short);
      ExpectWhole(calls->Survivors(), before, after);
    }
  }
}

// Every rename of a run made to fail in turn: the run puts back what it had
// replaced and says so; and when putting back fails too, it says which files
// are new and which old.
TEST(FailedRenameTest, EveryFailedRenameLeavesTheFolderAsItWas) {
  struct Case {
    int rename;    // the failing one, from 1
    int failures;  // it and the renames after it
    std::string sentence;
  };
  // The first rename is the journal's, once it records what was made.
  const Case cases[] = {
      {1, 1, "Cannot replace FOLDER/bigindex.journal: Input/output error."},
      {2, 1,
       "Cannot replace FOLDER/zdata_01.bh: Input/output error; no index file had been replaced "
       "yet, so nothing was changed."},
      {3, 1,
       "Cannot replace FOLDER/zdata_07.bh: Input/output error; the index files replaced before "
       "it were put back (zdata_01.bh), so nothing was changed."},
      {4, 1,
       "Cannot replace FOLDER/fifa.fat: Input/output error; the index files replaced before it "
       "were put back (zdata_01.bh, zdata_07.bh), so nothing was changed."},
      {3, 2,
       "Cannot replace FOLDER/zdata_07.bh: Input/output error, and putting back the files "
       "replaced before it failed too (Cannot replace FOLDER/zdata_01.bh: Input/output error); "
       "these are new: zdata_01.bh; these are as they were: zdata_07.bh, fifa.fat. Run bigindex "
       "again once the cause is gone."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("rename " + std::to_string(c.rename) + ", " + std::to_string(c.failures) +
                 " failing");
    const TempFolder folder;
    Populate(folder);
    std::filesystem::remove(folder / "zdata_07.bh.bigindex-tmp");
    const FolderSnapshot before = Snapshot(folder.path());
    const auto calls = std::make_shared<FailingPosixCalls>();
    calls->FailCall(FailingPosixCalls::kRename, c.rename, c.failures);
    RecordingProgress failed;
    EXPECT_EQ(RunWith(calls, folder, failed), 2);
    std::string sentence = c.sentence;
    for (size_t at; (at = sentence.find("FOLDER")) != std::string::npos;)
      sentence.replace(at, 6, folder.path().string());
    EXPECT_EQ(failed.error, sentence);
    const FolderSnapshot actual = Snapshot(folder.path());
    if (c.failures == 1) {
      EXPECT_EQ(actual, before);
    }
    for (const auto& [name, entry] : actual) {
      EXPECT_FALSE(name.ends_with(".bigindex-tmp") || name.ends_with(kKeptSuffix) ||
                   name.starts_with("bigindex.journal"))
          << name;
    }
  }
}

struct ProgramOutput {
  int status;
  std::string out;
  std::string err;
};

// The whole program over folder, its file services on calls, in locale.
ProgramOutput RunProgramWith(std::shared_ptr<PosixCalls> calls, const TempFolder& folder,
                             const char* locale) {
  const ScopedVariable languages("LANGUAGE", std::nullopt);
  const ScopedVariable all("LC_ALL", locale);
  const testing::AtExit english([] { UseLanguages({}); });
  ProgramSeams seams;
  seams.new_file_system = [&] { return NewPosixFileSystem(calls); };
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int status = RunProgram({"--no-window", "--json", folder.path().string()}, seams);
  std::string out = ::testing::internal::GetCapturedStdout();
  return {status, std::move(out), ::testing::internal::GetCapturedStderr()};
}

// A failed rename whose putting back fails too: the document gives each
// failure as a cause, with the system's own words as its reason and none of
// bigindex's; the sentence for a person is made of the causes' sentences, in
// the player's language throughout.
TEST(FailedRenameTest, TheCausesOfAFailureAreDataAndSpeakThePlayersLanguage) {
  // The journal's rename, then zdata_01.bh's; zdata_07.bh's fails, and so
  // does putting zdata_01.bh back.
  const auto run_failing = [](const TempFolder& folder, const char* locale) {
    Populate(folder);
    const auto calls = std::make_shared<FailingPosixCalls>();
    calls->FailCall(FailingPosixCalls::kRename, 3, 2);
    return RunProgramWith(calls, folder, locale);
  };
  const TempFolder folder;
  const ProgramOutput english = run_failing(folder, "C");
  EXPECT_EQ(english.status, 2);
  const nlohmann::json document = nlohmann::json::parse(english.out);
  EXPECT_EQ(document["error_code"], "replace_failed_not_put_back");
  const auto cause = [&](const std::string& file) {
    return nlohmann::json{{"code", "cannot_replace"},
                          {"fields",
                           {{"file", (folder / file).string()},
                            {"system_error", EIO},
                            {"reason", std::strerror(EIO)}}}};
  };
  EXPECT_EQ(document["error_fields"],
            (nlohmann::json{{"files", {"zdata_01.bh"}},
                            {"unchanged_files", {"zdata_07.bh", "fifa.fat"}},
                            {"causes", {cause("zdata_07.bh"), cause("zdata_01.bh")}}}));

  const TempFolder italian_folder;
  const ProgramOutput italian = run_failing(italian_folder, "it_IT.UTF-8");
  EXPECT_EQ(italian.status, 2);
  // Programs get the English sentence whatever the language.
  std::string english_error = document["error"];
  const std::string path = folder.path().string();
  for (size_t at; (at = english_error.find(path)) != std::string::npos;)
    english_error.replace(at, path.size(), italian_folder.path().string());
  EXPECT_EQ(nlohmann::json::parse(italian.out)["error"], english_error);
  EXPECT_NE(italian.err.find("Impossibile sostituire " + (italian_folder / "zdata_07.bh").string()),
            std::string::npos)
      << italian.err;
  EXPECT_NE(
      italian.err.find("(Impossibile sostituire " + (italian_folder / "zdata_01.bh").string()),
      std::string::npos)
      << italian.err;
  EXPECT_EQ(italian.err.find("Cannot"), std::string::npos) << italian.err;
}

// A file system without hard links (FAT, exFAT) refuses link(2) with EPERM.
class NoHardLinks final : public PosixCalls {
 public:
  int Link(const char*, const char*) override {
    errno = EPERM;
    return -1;
  }
};

// There the old file is kept as a copy instead: its bytes and permission
// bits, in a file of its own; nothing is kept of a file that is not there.
TEST(FailedRenameTest, WithoutHardLinksTheOldFilesAreCopied) {
  const TempFolder folder;
  Populate(folder);
  ::chmod((folder / "fifa.fat").c_str(), 0640);
  const std::unique_ptr<FileSystem> files = NewPosixFileSystem(std::make_shared<NoHardLinks>());
  EXPECT_TRUE(files->KeepCopy(folder / "fifa.fat", folder / "fifa.fat.bigindex-old"));
  EXPECT_FALSE(files->KeepCopy(folder / "zdata_07.bh", folder / "zdata_07.bh.bigindex-old"));
  const FolderSnapshot kept = Snapshot(folder.path());
  EXPECT_EQ(kept.at("fifa.fat.bigindex-old"), kept.at("fifa.fat"));
  struct stat original {};
  struct stat copy {};
  ::stat((folder / "fifa.fat").c_str(), &original);
  ::stat((folder / "fifa.fat.bigindex-old").c_str(), &copy);
  EXPECT_NE(original.st_ino, copy.st_ino);
  EXPECT_FALSE(folder.Has("zdata_07.bh.bigindex-old"));
  std::filesystem::remove(folder / "fifa.fat.bigindex-old");
}

// The nth call of that kind that calls made.
FailingPosixCalls::Call NthCall(const FailingPosixCalls& calls, FailingPosixCalls::Kind kind,
                                int n) {
  for (const FailingPosixCalls::Call& call : calls.Log()) {
    if (call.kind == kind && --n == 0) return call;
  }
  return {};
}

// Without hard links every old file is copied, so a full disk may strike while
// a copy is written, or only at its flush or its close (FUSE file systems):
// whichever of them fails, the sentence says to free some space, and neither
// a temporary nor a partial copy is left to take the space.
TEST(NoHardLinksTest, AFullDiskAtAnyWriteLeavesTheFolderAsItWas) {
  const TempFolder clean;
  Populate(clean);
  const FolderSnapshot before = Snapshot(clean.path());
  const auto counting = NewCalls(true);
  counting->RefuseLinks();
  RecordingProgress progress;
  ASSERT_EQ(RunWith(counting, clean, progress), 0) << progress.error;
  ASSERT_TRUE(std::ranges::any_of(counting->Log(), [](const FailingPosixCalls::Call& call) {
    return call.kind == FailingPosixCalls::kWrite && call.path.ends_with(kKeptSuffix);
  }));
  const FolderSnapshot after = Snapshot(clean.path());

  for (const auto kind :
       {FailingPosixCalls::kWrite, FailingPosixCalls::kFlush, FailingPosixCalls::kClose}) {
    for (int n = 1; n <= counting->Calls(kind); ++n) {
      SCOPED_TRACE(FailingPosixCalls::KindName(kind) + " number " + std::to_string(n));
      const TempFolder folder;
      Populate(folder);
      const auto failing = NewCalls(true);
      failing->RefuseLinks();
      failing->FailWith(ENOSPC);
      failing->FailCall(kind, n);
      RecordingProgress failed;
      const int status = RunWith(failing, folder, failed);
      ASSERT_TRUE(failing->Failed());
      // The folder's own flush, after the last rename, only warns.
      if (failing->RenamesBeforeFailure() == counting->Calls(FailingPosixCalls::kRename)) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Snapshot(folder.path()), after);
        continue;
      }
      EXPECT_EQ(status, 2);
      // The folder's flushes before the renames, which make the journal
      // sure to stay, say what they are.
      const bool folders = NthCall(*counting, kind, n).path == clean.path().string();
      EXPECT_EQ(failed.failure.code,
                folders ? MessageCode::cannot_flush_folder : MessageCode::cannot_write)
          << failed.error;
      EXPECT_NE(failed.error.find(folders ? "No space left on device."
                                          : "No space left on device; if the disk is full, free "
                                            "some space"),
                std::string::npos)
          << failed.error;
      const FolderSnapshot actual = Snapshot(folder.path());
      // The user's file at a temporary's name included, and no run's file.
      EXPECT_EQ(actual, before) << failed.error;
    }
  }
}

// FAT through fusefat keeps no owners or permission bits: fchown and fchmod
// fail with ENOSYS there (EOPNOTSUPP on others), which leaves nothing to carry
// over, as EPERM from fchown does for a user who may not give a file away.
TEST(NoHardLinksTest, WithoutOwnersOrPermissionBitsTheRunCompletes) {
  const TempFolder clean;
  Populate(clean);
  RecordingProgress progress;
  ASSERT_EQ(RunWith(std::make_shared<PosixCalls>(), clean, progress), 0) << progress.error;
  const FolderSnapshot after = Snapshot(clean.path());
  for (const int error : {ENOSYS, EOPNOTSUPP}) {
    for (const auto kind : {FailingPosixCalls::kChown, FailingPosixCalls::kChmod}) {
      SCOPED_TRACE(FailingPosixCalls::KindName(kind) + ": " + std::strerror(error));
      const TempFolder folder;
      Populate(folder);
      const auto calls = NewCalls(false);
      calls->RefuseLinks();
      calls->FailWith(error);
      calls->FailCall(kind, 1, 1000);
      RecordingProgress run;
      EXPECT_EQ(RunWith(calls, folder, run), 0) << run.error;
      EXPECT_TRUE(calls->Failed());
      EXPECT_EQ(Snapshot(folder.path()), after);
    }
  }
}

}  // namespace
}  // namespace bigindex
