#pragma once

#include <array>
#include <map>
#include <mutex>
#include <string>

#include "platform/win32_calls.h"

namespace bigindex::testing {

// The real calls, each read or write made to move at most a few bytes (so
// that the file services' loops over short ones run), counted by kind; the
// Nth call of one kind can be made to fail as a full or broken disk would,
// without touching the disk. Files' DACLs are kept here, in memory, beside
// the real files (which Wine gives no DACL of their own), so that the copy of
// a replaced file's DACL runs and can be looked at. Calls may come from any
// thread: the reads in flight make theirs from several.
class FailingWin32Calls final : public Win32Calls {
 public:
  enum Kind {
    kCreateFile,
    kReOpenFile,
    kCloseHandle,
    kSetFilePointer,
    kReadFile,
    kWriteFile,
    kFlushFileBuffers,
    kGetFileInformation,
    kGetFileInformationEx,
    kSetFileInformation,
    kGetFileType,
    kGetFileAttributes,
    kFindFirstFile,
    kFindNextFile,
    kFindClose,
    kMoveFile,
    kCreateHardLink,
    kCopyFile,
    kDeleteFile,
    kLockFile,
    kGetSecurityInfo,
    kGetNamedSecurityInfo,
    kSetSecurityInfo,
    kKindCount
  };
  static std::string KindName(Kind kind);

  // Makes the nth call (1-based) of kind fail, and the times - 1 after it.
  void FailCall(Kind kind, int n, int times = 1);
  int Calls(Kind kind) const;
  // Whether the failure has happened yet, and how many renames had
  // succeeded before it.
  bool Failed() const;
  int RenamesBeforeFailure() const;
  // Whether what failed loses nothing: a close of a handle that wrote
  // nothing, or of a folder's listing; a reopen for a reading thread, whose
  // reads the others then carry out.
  bool FailureLosesNothing() const;
  // The error code that a failed call of kind leaves.
  static DWORD FailureCode(Kind kind);
  // Refuses every hard link as FAT32 and exFAT do, so that old files are
  // kept as copies.
  void RefuseLinks() { refuse_links_ = true; }

  // A file's DACL, as SDDL text ("D:P(A;;FA;;;SY)"); one not set here
  // inherits the folder's.
  void SetPermissions(const std::filesystem::path& path, const std::wstring& dacl);
  std::wstring Permissions(const std::filesystem::path& path) const;
  // The DACL a file gets from its folder.
  static const std::wstring& InheritedPermissions();

  HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD sharing, DWORD disposition,
                     DWORD flags) override;
  HANDLE ReOpenFile(HANDLE file, DWORD access, DWORD sharing, DWORD flags) override;
  BOOL CloseHandle(HANDLE handle) override;
  BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, DWORD method) override;
  BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* got) override;
  BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* put) override;
  BOOL FlushFileBuffers(HANDLE file) override;
  BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) override;
  BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* info,
                                    DWORD size) override;
  BOOL SetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* info,
                                  DWORD size) override;
  DWORD GetFileType(HANDLE file) override;
  DWORD GetFileAttributesW(const wchar_t* path) override;
  HANDLE FindFirstFileExW(const wchar_t* pattern, WIN32_FIND_DATAW* found) override;
  BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found) override;
  BOOL FindClose(HANDLE search) override;
  BOOL MoveFileExW(const wchar_t* from, const wchar_t* to, DWORD flags) override;
  BOOL CreateHardLinkW(const wchar_t* link, const wchar_t* existing) override;
  BOOL CopyFileW(const wchar_t* existing, const wchar_t* copy, BOOL fail_if_exists) override;
  BOOL DeleteFileW(const wchar_t* path) override;
  BOOL LockFileEx(HANDLE file, DWORD flags, DWORD bytes_low, DWORD bytes_high,
                  OVERLAPPED* at) override;
  DWORD GetSecurityInfo(HANDLE file, SECURITY_INFORMATION which, PACL* dacl,
                        PSECURITY_DESCRIPTOR* descriptor) override;
  DWORD GetNamedSecurityInfoW(const wchar_t* path, SECURITY_INFORMATION which, PACL* dacl,
                              PSECURITY_DESCRIPTOR* descriptor) override;
  DWORD SetSecurityInfo(HANDLE file, SECURITY_INFORMATION which, PACL dacl) override;
  bool KeepsGivenPermissions() override { return true; }

 private:
  struct OpenFile {
    std::wstring path;
    bool wrote = false;  // or marked for deletion
  };

  // Counts the call; true when it is the one to fail (its code then left for
  // GetLastError).
  bool Fails(Kind kind);
  std::wstring PathOf(HANDLE handle) const;
  // The descriptor holding the DACL of the file at path.
  DWORD Describe(const std::wstring& path, PACL* dacl, PSECURITY_DESCRIPTOR* descriptor) const;

  mutable std::mutex lock_;
  std::array<int, kKindCount> calls_{};
  Kind fail_kind_ = kKindCount;
  int fail_at_ = 0;
  int fail_until_ = 0;
  bool failed_ = false;
  bool loses_nothing_ = false;
  int renames_before_failure_ = 0;
  bool refuse_links_ = false;
  std::map<HANDLE, OpenFile> open_;
  std::map<std::wstring, std::wstring> dacls_;  // by path, case folded
};

}  // namespace bigindex::testing
