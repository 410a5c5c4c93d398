// Every Win32 call that a run over a small folder makes, made to fail in
// turn, on the real disk through the real Windows file services, keeping old
// files as hard links and, as FAT32 and exFAT make them, as copies: whatever
// fails, the run ends with status 2 and a sentence naming the file, nothing
// of the folder is lost, and the next run repairs it. What fails once every
// file is replaced (the removal of an old file's copy) lets the run succeed
// with a warning; what loses nothing (a close of a handle that wrote
// nothing, a reading thread's reopen) goes unnoticed.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include "platform/system_error_text_win32.h"
#include "platform/win32_calls.h"
#include "run/run.h"
#include "support/archive_builder.h"
#include "support/error_of.h"
#include "support/failing_win32_calls.h"
#include "support/recording_progress.h"
#include "support/temp_folder.h"

namespace bigindex {
namespace {

using testing::FailingWin32Calls;
using testing::FolderSnapshot;
using testing::RecordingProgress;
using testing::SampleArchive;
using testing::Snapshot;
using testing::TempFolder;

constexpr std::string_view kKeptSuffix = ".bigindex-old";
// A DACL of fifa.fat's own, which its new contents take over.
constexpr const wchar_t* kOwnDacl = L"D:P(A;;FA;;;SY)(A;;FR;;;WD)";

// Two archives, one stale index file, one index file still missing, a
// leftover temporary file, marked read-only since its run, and a file that
// is none of the program's business.
void Populate(const TempFolder& folder) {
  folder.Write("zdata_01.big", SampleArchive(1));
  folder.Write("zdata_07.big", SampleArchive(7));
  folder.Write("zdata_01.bh", std::vector<uint8_t>(700, 0xAA));
  folder.Write("fifa.fat", std::vector<uint8_t>(3000, 0xBB));
  folder.Write("zdata_07.bh.bigindex-tmp", {1, 2, 3});
  ::SetFileAttributesW((folder / "zdata_07.bh.bigindex-tmp").c_str(), FILE_ATTRIBUTE_READONLY);
  folder.Write("notes.txt", {'h', 'i'});
}

std::shared_ptr<FailingWin32Calls> NewCalls(const TempFolder& folder, bool copies) {
  auto calls = std::make_shared<FailingWin32Calls>();
  calls->SetPermissions(folder / "fifa.fat", kOwnDacl);
  if (copies) calls->RefuseLinks();
  return calls;
}

int RunWith(std::shared_ptr<Win32Calls> calls, const TempFolder& folder, Progress& progress) {
  const std::unique_ptr<FileSystem> files = NewWin32FileSystem(std::move(calls));
  return StartRun(
             *files, [&] { return RunPlace{.folder = folder.path()}; }, progress)
      .status;
}

bool HoldsRunFiles(const FolderSnapshot& folder) {
  return std::ranges::any_of(folder, [](const auto& entry) {
    return entry.first.ends_with(kKeptSuffix) || entry.first.ends_with(".bigindex-tmp");
  });
}

class Win32FaultInjectionTest : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(OldFiles, Win32FaultInjectionTest, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Copied" : "Linked"; });

TEST_P(Win32FaultInjectionTest, EveryFailingCallEndsTheRunAndLosesNothing) {
  const TempFolder clean;
  Populate(clean);
  const FolderSnapshot before = Snapshot(clean.path());
  const auto counting = NewCalls(clean, GetParam());
  RecordingProgress progress;
  ASSERT_EQ(RunWith(counting, clean, progress), 0) << progress.error;
  ASSERT_GT(counting->Calls(FailingWin32Calls::kSetSecurityInfo), 0);
  const FolderSnapshot after = Snapshot(clean.path());
  FolderSnapshot before_without_leftover = before;
  before_without_leftover.erase("zdata_07.bh.bigindex-tmp");

  int tried = 0;
  for (int k = 0; k < FailingWin32Calls::kKindCount; ++k) {
    const auto kind = FailingWin32Calls::Kind(k);
    for (int n = 1; n <= counting->Calls(kind); ++n, ++tried) {
      SCOPED_TRACE(FailingWin32Calls::KindName(kind) + " number " + std::to_string(n));
      const TempFolder folder;
      Populate(folder);
      const auto failing = NewCalls(folder, GetParam());
      failing->FailCall(kind, n);
      RecordingProgress failed;
      const int status = RunWith(failing, folder, failed);
      // Reading threads that find no reads left open and close nothing:
      // these two counts follow the threads' timing.
      const bool timed =
          kind == FailingWin32Calls::kReOpenFile || kind == FailingWin32Calls::kCloseHandle;
      ASSERT_TRUE(failing->Failed() || timed);
      if (!failing->Failed() || failing->FailureLosesNothing()) {
        EXPECT_EQ(status, 0) << failed.error;
        EXPECT_TRUE(failed.warnings.empty()) << failed.warnings.at(0);
        EXPECT_EQ(Snapshot(folder.path()), after);
        continue;
      }
      const bool all_replaced =
          failing->RenamesBeforeFailure() == counting->Calls(FailingWin32Calls::kMoveFile);
      EXPECT_EQ(status, all_replaced ? 0 : 2);
      EXPECT_EQ(failed.completion.empty(), !all_replaced);
      ASSERT_TRUE(all_replaced ? failed.warnings.size() == 1 : !failed.error.empty());
      const std::string& message = all_replaced ? failed.warnings.at(0) : failed.error;
      const DWORD code = FailingWin32Calls::FailureCode(kind);
      EXPECT_EQ(message.rfind("Cannot ", 0), 0u) << message;
      EXPECT_NE(message.find(DisplayPath(folder.path())), std::string::npos) << message;
      EXPECT_NE(message.find(WindowsErrorText(code)), std::string::npos) << message;
      const Message& coded = all_replaced ? failed.warning_messages.at(0) : failed.failure;
      EXPECT_EQ(coded.code == MessageCode::old_copy_left || coded.code == MessageCode::journal_left,
                all_replaced)
          << message;
      EXPECT_NE(coded.code, MessageCode::internal_failure) << message;
      EXPECT_EQ(testing::FirstCause(coded).fields.system_error, uint64_t(code)) << message;

      FolderSnapshot actual = Snapshot(folder.path());
      if (all_replaced) {
        // What could not be removed, and the journal that names it.
        std::erase_if(actual, [](const auto& entry) {
          return entry.first.ends_with(kKeptSuffix) || entry.first.starts_with("bigindex.journal");
        });
        EXPECT_EQ(actual, after);
      } else {
        EXPECT_TRUE(actual == before || actual == before_without_leftover) << message;
        EXPECT_FALSE(HoldsRunFiles(actual) && actual != before) << message;
      }

      RecordingProgress next;
      EXPECT_EQ(RunWith(std::make_shared<Win32Calls>(), folder, next), 0) << next.error;
      EXPECT_EQ(Snapshot(folder.path()), after);
    }
  }
  std::cout << "Fault points tried: " << tried << " (";
  for (int k = 0; k < FailingWin32Calls::kKindCount; ++k) {
    const auto kind = FailingWin32Calls::Kind(k);
    std::cout << (k ? ", " : "") << FailingWin32Calls::KindName(kind) << " "
              << counting->Calls(kind);
  }
  std::cout << ")\n";
  RecordProperty("fault_points", tried);
}

// The DACL copy, through the table, which keeps DACLs as given: a replaced
// file that had a DACL of its own keeps it, protected from the folder's; one
// that inherits the folder's, as the new file does, is given nothing; a new
// index file keeps what it inherits.
TEST(Win32PermissionsTest, AReplacedFileKeepsItsOwnDacl) {
  for (const bool copies : {false, true}) {
    SCOPED_TRACE(copies ? "old files copied" : "old files linked");
    const TempFolder folder;
    Populate(folder);
    const auto calls = NewCalls(folder, copies);
    RecordingProgress progress;
    ASSERT_EQ(RunWith(calls, folder, progress), 0) << progress.error;
    FailingWin32Calls planted;
    planted.SetPermissions(folder / "fifa.fat", kOwnDacl);
    EXPECT_EQ(calls->Permissions(folder / "fifa.fat"), planted.Permissions(folder / "fifa.fat"));
    EXPECT_NE(planted.Permissions(folder / "fifa.fat"), FailingWin32Calls::InheritedPermissions());
    EXPECT_EQ(calls->Permissions(folder / "zdata_01.bh"),
              FailingWin32Calls::InheritedPermissions());
    EXPECT_EQ(calls->Permissions(folder / "zdata_07.bh"),
              FailingWin32Calls::InheritedPermissions());
    EXPECT_EQ(calls->Calls(FailingWin32Calls::kSetSecurityInfo), 1);
  }
}

// The reads in flight, made by several threads through the table: a thread
// that cannot reopen the file leaves its reads to the others, and a read
// that fails, whichever thread made it, fails the batch with the file's name.
TEST(Win32ParallelReadsTest, AFailedReopenIsReadAroundAndAFailedReadIsTold) {
  constexpr size_t kPiece = 4096;
  const TempFolder folder;
  std::vector<uint8_t> bytes(64 * kPiece);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + i / 251);
  folder.Write("zdata_01.big", bytes);
  const std::filesystem::path archive = folder / "zdata_01.big";
  const struct {
    FailingWin32Calls::Kind kind;
    int first;  // the first failing call, and how many fail from it
    int times;
    std::string error;
  } cases[] = {
      {FailingWin32Calls::kReOpenFile, 1, 1000, ""},
      {FailingWin32Calls::kReadFile, 100, 1,
       "Cannot read " + DisplayPath(archive) + ": " +
           WindowsErrorText(FailingWin32Calls::FailureCode(FailingWin32Calls::kReadFile)) + "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FailingWin32Calls::KindName(c.kind));
    const auto calls = std::make_shared<FailingWin32Calls>();
    calls->FailCall(c.kind, c.first, c.times);
    const std::unique_ptr<RandomAccessFile> file = NewWin32FileSystem(calls)->OpenForRead(archive);
    std::vector<uint8_t> read(bytes.size());
    std::vector<RandomAccessFile::ReadRequest> requests;
    for (size_t at = 0; at < read.size(); at += kPiece)
      requests.push_back({at, std::span(read).subspan(at, kPiece)});
    EXPECT_EQ(testing::ErrorOf([&] { file->ReadMany(requests); }), c.error);
    if (c.error.empty()) {
      EXPECT_EQ(read, bytes);
    }
  }
}

}  // namespace
}  // namespace bigindex
