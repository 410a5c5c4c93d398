// What only Windows has: files held open by another program, the read-only
// attribute, drive-letter paths and the UTF-16 boundary.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/system.h"
#include "platform/system_error_text_win32.h"
#include "platform/unicode_win32.h"
#include "platform/win32_calls.h"
#include "run/run.h"
#include "support/archive_builder.h"
#include "support/error_of.h"
#include "support/failing_win32_calls.h"
#include "support/recording_progress.h"
#include "support/temp_folder.h"

namespace bigindex {
namespace {

using testing::ErrorOf;
using testing::TempFolder;

// Another program's handle on a file, for the length of a scope.
class HeldOpen {
 public:
  // Opens an existing file with the given access and sharing, as another process would; if the
  // open fails, the handle stays INVALID_HANDLE_VALUE, which ok() reports.
  HeldOpen(const std::filesystem::path& path, DWORD access, DWORD sharing)
      : handle_(::CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  // Copying is deleted, so each handle is closed exactly once, by the destructor.
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

class Win32FileSystemTest : public ::testing::Test {
 protected:
  // Every test starts with a 1612-byte fifa.fat filled with 7s.
  Win32FileSystemTest() { folder_.Write("fifa.fat", std::vector<uint8_t>(1612, 7)); }

  std::filesystem::path Fat() const { return folder_ / "fifa.fat"; }

  std::unique_ptr<FileSystem> files_ = NewDiskFileSystem();
  TempFolder folder_;
};

// What Windows adds to the states of an index file (the portable ones: the
// tests of both platforms): another program's handle, the read-only attribute.
TEST_F(Win32FileSystemTest, InspectTargetOfFilesHeldOpenMarkedReadOnlyAndLetGo) {
  const DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const struct {
    const char* what;
    std::function<std::unique_ptr<HeldOpen>(const std::filesystem::path&)> hold;
    TargetState state;
  } cases[] = {
      {"the game reading it, letting others read too",
       [](const auto& fat) {
         // The holder lets others read but not write, so the index file cannot be replaced while
         // it is held.
         return std::make_unique<HeldOpen>(fat, GENERIC_READ, FILE_SHARE_READ);
       },
       TargetState::kInUse},
      {"a holder that shares everything",
       [&](const auto& fat) { return std::make_unique<HeldOpen>(fat, GENERIC_READ, share_all); },
       TargetState::kInUse},
      {"the read-only attribute",
       [](const auto& fat) {
         ::SetFileAttributesW(fat.c_str(), FILE_ATTRIBUTE_READONLY);
         // The read-only case holds no handle: a null holder passes the check below.
         return std::unique_ptr<HeldOpen>();
       },
       TargetState::kReadOnly},
      {"every holder gone", [](const auto&) { return std::unique_ptr<HeldOpen>(); },
       TargetState::kWritable},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<HeldOpen> holder = c.hold(Fat());
    // A null holder is allowed; a non-null one must really have opened the file, or the expected
    // state would mean nothing.
    ASSERT_TRUE(!holder || holder->ok()) << c.what;
    EXPECT_EQ(files_->InspectTarget(Fat()), c.state) << c.what;
    ::SetFileAttributesW(Fat().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(Win32FileSystemTest, TheReadOnlyAttributeIsNeverForced) {
  ASSERT_TRUE(::SetFileAttributesW(Fat().c_str(), FILE_ATTRIBUTE_READONLY));
  // Remove does not clear the read-only attribute: it fails with a "Cannot remove" sentence and
  // the file stays. The attribute is cleared again at the end.
  EXPECT_EQ(files_->InspectTarget(Fat()), TargetState::kReadOnly);
  const std::string message = ErrorOf([&] { files_->Remove(Fat()); });
  EXPECT_EQ(message.rfind("Cannot remove " + DisplayPath(Fat()) + ": ", 0), 0u) << message;
  EXPECT_TRUE(folder_.Has("fifa.fat"));
  ASSERT_TRUE(::SetFileAttributesW(Fat().c_str(), FILE_ATTRIBUTE_NORMAL));
}

// A leftover of the program's own that has been marked read-only since is
// removed all the same; when it is a hard link of an index file, that file
// keeps the mark, which is its own as well.
TEST_F(Win32FileSystemTest, AReadOnlyLeftoverIsRemovedAndAFileLinkedToItKeepsTheMark) {
  const std::filesystem::path copy = folder_ / "fifa.fat.bigindex-old";
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "a hard link of fifa.fat" : "a copy of its own");
    if (linked) {
      // A hard link shares its attributes with fifa.fat, so marking the copy read-only marks
      // fifa.fat as well.
      ASSERT_TRUE(::CreateHardLinkW(copy.c_str(), Fat().c_str(), nullptr));
    } else {
      folder_.Write("fifa.fat.bigindex-old", {1, 2, 3});
    }
    ASSERT_TRUE(::SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_READONLY));
    // Unlike Remove, RemoveLeftover removes a leftover even when it is marked read-only.
    files_->RemoveLeftover(copy);
    EXPECT_FALSE(folder_.Has("fifa.fat.bigindex-old"));
    // After the link is removed, fifa.fat must keep the read-only mark in the linked round and
    // have none in the other; the attribute is then cleared for the next round.
    EXPECT_EQ(::GetFileAttributesW(Fat().c_str()) & FILE_ATTRIBUTE_READONLY,
              linked ? DWORD(FILE_ATTRIBUTE_READONLY) : 0u);
    ::SetFileAttributesW(Fat().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  // A leftover that does not exist is accepted without error.
  EXPECT_NO_THROW(files_->RemoveLeftover(copy));  // nothing there
}

// The next run after one that left its copy of the old fifa.fat, marked
// read-only since, completes, and the copy is gone.
TEST_F(Win32FileSystemTest, TheNextRunRemovesAReadOnlyCopyItLeft) {
  const auto populate = [](const TempFolder& folder) {
    folder.Write("zdata_01.big", testing::SampleArchive(1));
    folder.Write("fifa.fat", {1, 2, 3});
  };
  // Runs the program once on the folder through a Win32 file system built over the given calls,
  // expects status 0, and returns the warnings that were shown.
  const auto run = [](const std::shared_ptr<Win32Calls>& calls, const TempFolder& folder) {
    testing::RecordingProgress progress;
    const int status =
        StartRun(
            *NewWin32FileSystem(calls), [&] { return RunPlace{.folder = folder.path()}; }, progress)
            .status;
    EXPECT_EQ(status, 0) << progress.error;
    return progress.warnings;
  };
  // A run's last three removals are its copy of the old file's, then the
  // journal's two: the copy's refused, the journal that names it stays.
  const TempFolder counted;
  populate(counted);
  const auto counting = std::make_shared<testing::FailingWin32Calls>();
  // This first run, on a separate folder, only counts how many file deletions a complete run
  // makes.
  run(counting, counted);
  const int removals = counting->Calls(testing::FailingWin32Calls::kDeleteFile);
  populate(folder_);
  const auto refusing = std::make_shared<testing::FailingWin32Calls>();
  // Counting back from that total singles out the deletion of the copy, which, by the order above,
  // comes just before the journal's two; only that one is refused.
  refusing->FailCall(testing::FailingWin32Calls::kDeleteFile, removals - 2);
  // The refusal costs one warning and not the run: its status is still 0, and the copy stays
  // behind.
  EXPECT_EQ(run(refusing, folder_).size(), 1u);
  const std::filesystem::path copy = folder_ / "fifa.fat.bigindex-old";
  ASSERT_TRUE(folder_.Has("fifa.fat.bigindex-old"));
  ASSERT_TRUE(::SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_READONLY));
  // A run with plain, unfailing calls gives no warnings and removes the copy, even though it is
  // marked read-only.
  EXPECT_TRUE(run(std::make_shared<Win32Calls>(), folder_).empty());
  EXPECT_FALSE(folder_.Has("fifa.fat.bigindex-old"));
}

// An archive another program holds open can be read beside a reader, never
// beside a writer, which the player is told to close.
TEST_F(Win32FileSystemTest, OpenForReadBesideAReaderButNotAWriter) {
  const struct {
    const char* what;
    DWORD access;
    DWORD sharing;
    bool opens;
  } cases[] = {
      {"the game reading it", GENERIC_READ, FILE_SHARE_READ, true},
      {"an editor writing it", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
  };
  for (const auto& c : cases) {
    const HeldOpen holder(Fat(), c.access, c.sharing);
    ASSERT_TRUE(holder.ok()) << c.what;
    // size stays 0 when opening throws, so both the error and the size show which outcome
    // happened.
    uint64_t size = 0;
    const std::string error = ErrorOf([&] { size = files_->OpenForRead(Fat())->Size(); });
    const Message in_use = {MessageCode::archive_in_use, {.file = DisplayPath(Fat())}};
    // A reader beside a holder that only reads opens with no error; beside a writer, opening fails
    // with the archive-in-use sentence, which names the file.
    EXPECT_EQ(error, c.opens ? "" : Render(in_use)) << c.what;
    EXPECT_EQ(size, c.opens ? 1612u : 0u) << c.what;
  }
}

TEST_F(Win32FileSystemTest, ForwardSlashesAndBackslashesNameTheSameFile) {
  std::wstring forward = Fat().native();
  // Every backslash of the native path becomes a forward slash.
  for (wchar_t& c : forward) c = c == L'\\' ? L'/' : c;
  EXPECT_EQ(files_->Examine(std::filesystem::path(forward)), PathKind::kFile);
  // DisplayPath writes both spellings the same, with backslashes.
  EXPECT_EQ(DisplayPath(std::filesystem::path(forward)), DisplayPath(Fat()));
  EXPECT_EQ(DisplayPath(std::filesystem::path(L"C:/Giochi/Calcio")), "C:\\Giochi\\Calcio");
}

TEST(UnicodeWin32Test, RoundTripsOutsideTheBasicPlane) {
  const std::string text = "Calcio \xC3\xB1 \xE2\x9A\xBD \xF0\x9F\x8F\x86";  // ñ, a ball, a cup
  const std::wstring wide = WideFromUtf8(text);
  // The trophy lies outside the basic plane: as UTF-8 it takes four bytes, and as UTF-16 a
  // surrogate pair, which must convert back unchanged.
  EXPECT_EQ(wide, L"Calcio \u00F1 \u26BD \U0001F3C6");
  EXPECT_EQ(Utf8FromWide(wide), text);
  // Empty text converts to empty text in both directions.
  EXPECT_EQ(Utf8FromWide(L""), "");
  EXPECT_EQ(WideFromUtf8(""), L"");
}

TEST(UnicodeWin32Test, ErrorTextsAreSentencesWithoutTheirFullStop) {
  const std::string text = WindowsErrorText(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(text.empty());
  // Windows' own text comes without its final full stop and without CR or LF, so it fits inside a
  // one-line sentence of the program's.
  EXPECT_NE(text.back(), '.');
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
}

TEST(SystemWin32Test, FoldersUnderTheVirtualisedRootsHaveAVirtualStore) {
  ::SetEnvironmentVariableW(L"LOCALAPPDATA", L"C:\\Users\\me\\AppData\\Local");
  ::SetEnvironmentVariableW(L"ProgramFiles(x86)", L"C:\\Program Files (x86)");
  ::SetEnvironmentVariableW(L"SystemRoot", L"C:\\Windows");
  // The expected virtual store folder is built from LOCALAPPDATA as set above.
  const std::wstring store = L"C:\\Users\\me\\AppData\\Local\\VirtualStore\\";
  const struct {
    const wchar_t* folder;
    std::optional<std::wstring> virtual_store;
  } cases[] = {
      {L"C:\\Program Files (x86)\\Giochi\\data", store + L"Program Files (x86)\\Giochi\\data"},
      {L"c:\\program files (x86)\\Giochi\\data\\", store + L"program files (x86)\\Giochi\\data"},
      {L"\\\\?\\C:\\Windows\\Giochi", store + L"Windows\\Giochi"},
      {L"C:/Program Files (x86)/Giochi", store + L"Program Files (x86)\\Giochi"},
      {L"C:\\Program Files (x86)x\\Giochi", std::nullopt},
      {L"D:\\Giochi\\data", std::nullopt},
      {L"\\\\server\\share\\Windows", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<std::filesystem::path> found = VirtualStoreFolder(c.folder);
    ASSERT_EQ(found.has_value(), c.virtual_store.has_value()) << Utf8FromWide(c.folder);
    if (found) {
      EXPECT_EQ(found->native(), *c.virtual_store) << Utf8FromWide(c.folder);
    }
  }
}

TEST(SystemWin32Test, AFolderIsMadeAbsoluteAsWindowsDoes) {
  const struct {
    const wchar_t* given;
    const wchar_t* absolute;
  } cases[] = {
      {L"\\\\server\\share\\Giochi\\data", L"\\\\server\\share\\Giochi\\data"},
      {L"\\\\?\\C:\\Giochi\\data", L"\\\\?\\C:\\Giochi\\data"},
      {L"C:\\Giochi\\x\\..\\data", L"C:\\Giochi\\data"},
      {L"C:/Giochi/data", L"C:\\Giochi\\data"},
  };
  for (const auto& c : cases) EXPECT_EQ(AbsoluteFolder(c.given).native(), c.absolute);
}

}  // namespace
}  // namespace bigindex
