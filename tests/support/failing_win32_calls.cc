#include "support/failing_win32_calls.h"

// After windows.h, which it needs.
#include <sddl.h>

#include <algorithm>
#include <cwctype>

namespace bigindex::testing {
namespace {

// Small enough that an index file takes several writes.
constexpr DWORD kMostBytesPerCall = 512;

std::wstring Folded(std::wstring path) {
  std::ranges::transform(path, path.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
  return path;
}

// The SDDL text of a descriptor's DACL, as the system writes it.
std::wstring TextOf(PSECURITY_DESCRIPTOR descriptor) {
  wchar_t* text = nullptr;
  if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    return L"(no text: error " + std::to_wstring(::GetLastError()) + L")";
  }
  std::wstring written = text;
  ::LocalFree(text);
  return written;
}

// SDDL text as the system writes it back, so that two spellings compare.
std::wstring Normalized(const std::wstring& dacl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(dacl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
    return L"(not SDDL: " + dacl + L")";
  }
  std::wstring text = TextOf(descriptor);
  ::LocalFree(descriptor);
  return text;
}

}  // namespace

std::string FailingWin32Calls::KindName(Kind kind) {
  static const char* const kNames[] = {"CreateFileW",
                                       "ReOpenFile",
                                       "CloseHandle",
                                       "SetFilePointerEx",
                                       "ReadFile",
                                       "WriteFile",
                                       "FlushFileBuffers",
                                       "GetFileInformationByHandle",
                                       "GetFileInformationByHandleEx",
                                       "SetFileInformationByHandle",
                                       "GetFileType",
                                       "GetFileAttributesW",
                                       "FindFirstFileExW",
                                       "FindNextFileW",
                                       "FindClose",
                                       "MoveFileExW",
                                       "CreateHardLinkW",
                                       "CopyFileW",
                                       "DeleteFileW",
                                       "LockFileEx",
                                       "GetSecurityInfo",
                                       "GetNamedSecurityInfoW",
                                       "SetSecurityInfo"};
  static_assert(std::size(kNames) == kKindCount);
  return kNames[kind];
}

DWORD FailingWin32Calls::FailureCode(Kind kind) {
  return kind == kWriteFile ? ERROR_DISK_FULL : ERROR_IO_DEVICE;
}

void FailingWin32Calls::FailCall(Kind kind, int n, int times) {
  std::lock_guard hold(lock_);
  fail_kind_ = kind;
  fail_at_ = n;
  fail_until_ = n + times - 1;
}

int FailingWin32Calls::Calls(Kind kind) const {
  std::lock_guard hold(lock_);
  return calls_[kind];
}

bool FailingWin32Calls::Failed() const {
  std::lock_guard hold(lock_);
  return failed_;
}

int FailingWin32Calls::RenamesBeforeFailure() const {
  std::lock_guard hold(lock_);
  return renames_before_failure_;
}

bool FailingWin32Calls::FailureLosesNothing() const {
  std::lock_guard hold(lock_);
  return loses_nothing_;
}

bool FailingWin32Calls::Fails(Kind kind) {
  std::lock_guard hold(lock_);
  ++calls_[kind];
  if (kind != fail_kind_ || calls_[kind] < fail_at_ || calls_[kind] > fail_until_) return false;
  if (!failed_) {
    renames_before_failure_ = calls_[kMoveFile] - (kind == kMoveFile ? 1 : 0);
    loses_nothing_ = kind == kFindClose || kind == kReOpenFile;
  }
  failed_ = true;
  ::SetLastError(FailureCode(kind));
  return true;
}

std::wstring FailingWin32Calls::PathOf(HANDLE handle) const {
  std::lock_guard hold(lock_);
  const auto found = open_.find(handle);
  return found == open_.end() ? L"" : found->second.path;
}

void FailingWin32Calls::SetPermissions(const std::filesystem::path& path,
                                       const std::wstring& dacl) {
  std::lock_guard hold(lock_);
  dacls_[Folded(path.native())] = Normalized(dacl);
}

std::wstring FailingWin32Calls::Permissions(const std::filesystem::path& path) const {
  std::lock_guard hold(lock_);
  const auto found = dacls_.find(Folded(path.native()));
  return found == dacls_.end() ? InheritedPermissions() : found->second;
}

const std::wstring& FailingWin32Calls::InheritedPermissions() {
  static const std::wstring inherited =
      Normalized(L"D:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;0x1200a9;;;BU)");
  return inherited;
}

DWORD FailingWin32Calls::Describe(const std::wstring& path, PACL* dacl,
                                  PSECURITY_DESCRIPTOR* descriptor) const {
  const std::wstring text = Permissions(path);
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                              descriptor, nullptr)) {
    return ::GetLastError();
  }
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  if (!::GetSecurityDescriptorDacl(*descriptor, &present, dacl, &defaulted)) {
    return ::GetLastError();
  }
  return ERROR_SUCCESS;
}

HANDLE FailingWin32Calls::CreateFileW(const wchar_t* path, DWORD access, DWORD sharing,
                                      DWORD disposition, DWORD flags) {
  if (Fails(kCreateFile)) return INVALID_HANDLE_VALUE;
  const HANDLE handle = Win32Calls::CreateFileW(path, access, sharing, disposition, flags);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  std::lock_guard hold(lock_);
  open_[handle] = {path};
  return handle;
}

HANDLE FailingWin32Calls::ReOpenFile(HANDLE file, DWORD access, DWORD sharing, DWORD flags) {
  if (Fails(kReOpenFile)) return INVALID_HANDLE_VALUE;
  const HANDLE handle = Win32Calls::ReOpenFile(file, access, sharing, flags);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  const std::wstring path = PathOf(file);
  std::lock_guard hold(lock_);
  open_[handle] = {path};
  return handle;
}

// A failed close still closes the handle, as the system's does.
BOOL FailingWin32Calls::CloseHandle(HANDLE handle) {
  const bool fails = Fails(kCloseHandle);
  {
    std::lock_guard hold(lock_);
    const auto found = open_.find(handle);
    const bool wrote = found != open_.end() && found->second.wrote;
    if (found != open_.end()) open_.erase(found);
    if (fails) loses_nothing_ = !wrote;
  }
  const BOOL closed = Win32Calls::CloseHandle(handle);
  if (!fails) return closed;
  ::SetLastError(FailureCode(kCloseHandle));
  return FALSE;
}

BOOL FailingWin32Calls::SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, DWORD method) {
  if (Fails(kSetFilePointer)) return FALSE;
  return Win32Calls::SetFilePointerEx(file, distance, method);
}

BOOL FailingWin32Calls::ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* got) {
  if (Fails(kReadFile)) return FALSE;
  return Win32Calls::ReadFile(file, buffer, std::min(count, kMostBytesPerCall), got);
}

BOOL FailingWin32Calls::WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* put) {
  if (Fails(kWriteFile)) return FALSE;
  {
    std::lock_guard hold(lock_);
    open_[file].wrote = true;
  }
  return Win32Calls::WriteFile(file, buffer, std::min(count, kMostBytesPerCall), put);
}

BOOL FailingWin32Calls::FlushFileBuffers(HANDLE file) {
  if (Fails(kFlushFileBuffers)) return FALSE;
  return Win32Calls::FlushFileBuffers(file);
}

BOOL FailingWin32Calls::GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
  if (Fails(kGetFileInformation)) return FALSE;
  return Win32Calls::GetFileInformationByHandle(file, info);
}

BOOL FailingWin32Calls::GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind,
                                                     void* info, DWORD size) {
  if (Fails(kGetFileInformationEx)) return FALSE;
  return Win32Calls::GetFileInformationByHandleEx(file, kind, info, size);
}

// A file marked for deletion goes as its handle closes: that close changes
// the disk.
BOOL FailingWin32Calls::SetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind,
                                                   void* info, DWORD size) {
  if (Fails(kSetFileInformation) || !Win32Calls::SetFileInformationByHandle(file, kind, info, size))
    return FALSE;
  std::lock_guard hold(lock_);
  if (kind == FileDispositionInfo) open_[file].wrote = true;
  return TRUE;
}

DWORD FailingWin32Calls::GetFileType(HANDLE file) {
  if (Fails(kGetFileType)) return FILE_TYPE_UNKNOWN;
  return Win32Calls::GetFileType(file);
}

DWORD FailingWin32Calls::GetFileAttributesW(const wchar_t* path) {
  if (Fails(kGetFileAttributes)) return INVALID_FILE_ATTRIBUTES;
  return Win32Calls::GetFileAttributesW(path);
}

HANDLE FailingWin32Calls::FindFirstFileExW(const wchar_t* pattern, WIN32_FIND_DATAW* found) {
  if (Fails(kFindFirstFile)) return INVALID_HANDLE_VALUE;
  return Win32Calls::FindFirstFileExW(pattern, found);
}

BOOL FailingWin32Calls::FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found) {
  if (Fails(kFindNextFile)) return FALSE;
  return Win32Calls::FindNextFileW(search, found);
}

BOOL FailingWin32Calls::FindClose(HANDLE search) {
  const bool fails = Fails(kFindClose);
  const BOOL closed = Win32Calls::FindClose(search);
  if (!fails) return closed;
  ::SetLastError(FailureCode(kFindClose));
  return FALSE;
}

BOOL FailingWin32Calls::MoveFileExW(const wchar_t* from, const wchar_t* to, DWORD flags) {
  if (Fails(kMoveFile) || !Win32Calls::MoveFileExW(from, to, flags)) return FALSE;
  std::lock_guard hold(lock_);
  const auto moved = dacls_.extract(Folded(from));
  dacls_.erase(Folded(to));
  if (moved) dacls_[Folded(to)] = moved.mapped();
  return TRUE;
}

BOOL FailingWin32Calls::CreateHardLinkW(const wchar_t* link, const wchar_t* existing) {
  if (Fails(kCreateHardLink)) return FALSE;
  if (refuse_links_) {
    ::SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (!Win32Calls::CreateHardLinkW(link, existing)) return FALSE;
  std::lock_guard hold(lock_);
  const auto found = dacls_.find(Folded(existing));
  if (found != dacls_.end()) dacls_[Folded(link)] = found->second;
  return TRUE;
}

// The copy inherits its folder's DACL, as CopyFileW's copies do.
BOOL FailingWin32Calls::CopyFileW(const wchar_t* existing, const wchar_t* copy,
                                  BOOL fail_if_exists) {
  if (Fails(kCopyFile)) return FALSE;
  return Win32Calls::CopyFileW(existing, copy, fail_if_exists);
}

BOOL FailingWin32Calls::DeleteFileW(const wchar_t* path) {
  if (Fails(kDeleteFile) || !Win32Calls::DeleteFileW(path)) return FALSE;
  std::lock_guard hold(lock_);
  dacls_.erase(Folded(path));
  return TRUE;
}

BOOL FailingWin32Calls::LockFileEx(HANDLE file, DWORD flags, DWORD bytes_low, DWORD bytes_high,
                                   OVERLAPPED* at) {
  if (Fails(kLockFile)) return FALSE;
  return Win32Calls::LockFileEx(file, flags, bytes_low, bytes_high, at);
}

DWORD FailingWin32Calls::GetSecurityInfo(HANDLE file, SECURITY_INFORMATION, PACL* dacl,
                                         PSECURITY_DESCRIPTOR* descriptor) {
  if (Fails(kGetSecurityInfo)) return FailureCode(kGetSecurityInfo);
  return Describe(PathOf(file), dacl, descriptor);
}

DWORD FailingWin32Calls::GetNamedSecurityInfoW(const wchar_t* path, SECURITY_INFORMATION,
                                               PACL* dacl, PSECURITY_DESCRIPTOR* descriptor) {
  if (Fails(kGetNamedSecurityInfo)) return FailureCode(kGetNamedSecurityInfo);
  if (Win32Calls::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return ::GetLastError();
  return Describe(path, dacl, descriptor);
}

DWORD FailingWin32Calls::SetSecurityInfo(HANDLE file, SECURITY_INFORMATION which, PACL dacl) {
  if (Fails(kSetSecurityInfo)) return FailureCode(kSetSecurityInfo);
  SECURITY_DESCRIPTOR descriptor;
  if (!::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !::SetSecurityDescriptorDacl(&descriptor, TRUE, dacl, FALSE) ||
      !::SetSecurityDescriptorControl(
          &descriptor, SE_DACL_PROTECTED,
          (which & PROTECTED_DACL_SECURITY_INFORMATION) ? SE_DACL_PROTECTED : 0)) {
    return ::GetLastError();
  }
  const std::wstring text = TextOf(&descriptor);
  const std::wstring path = PathOf(file);
  std::lock_guard hold(lock_);
  dacls_[Folded(path)] = text;
  return ERROR_SUCCESS;
}

}  // namespace bigindex::testing
