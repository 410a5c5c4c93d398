#include "platform/win32_calls.h"

// After windows.h, which it needs.
#include <aclapi.h>

namespace bigindex {

HANDLE Win32Calls::CreateFileW(const wchar_t* path, DWORD access, DWORD sharing, DWORD disposition,
                               DWORD flags) {
  return ::CreateFileW(path, access, sharing, nullptr, disposition, flags, nullptr);
}

HANDLE Win32Calls::ReOpenFile(HANDLE file, DWORD access, DWORD sharing, DWORD flags) {
  return ::ReOpenFile(file, access, sharing, flags);
}

BOOL Win32Calls::CloseHandle(HANDLE handle) { return ::CloseHandle(handle); }

BOOL Win32Calls::SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, DWORD method) {
  return ::SetFilePointerEx(file, distance, nullptr, method);
}

BOOL Win32Calls::ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* got) {
  return ::ReadFile(file, buffer, count, got, nullptr);
}

BOOL Win32Calls::WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* put) {
  return ::WriteFile(file, buffer, count, put, nullptr);
}

BOOL Win32Calls::FlushFileBuffers(HANDLE file) { return ::FlushFileBuffers(file); }

BOOL Win32Calls::GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
  return ::GetFileInformationByHandle(file, info);
}

BOOL Win32Calls::GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind,
                                              void* info, DWORD size) {
  return ::GetFileInformationByHandleEx(file, kind, info, size);
}

BOOL Win32Calls::SetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* info,
                                            DWORD size) {
  return ::SetFileInformationByHandle(file, kind, info, size);
}

DWORD Win32Calls::GetFileType(HANDLE file) { return ::GetFileType(file); }

DWORD Win32Calls::GetFileAttributesW(const wchar_t* path) { return ::GetFileAttributesW(path); }

HANDLE Win32Calls::FindFirstFileExW(const wchar_t* pattern, WIN32_FIND_DATAW* found) {
  return ::FindFirstFileExW(pattern, FindExInfoStandard, found, FindExSearchNameMatch, nullptr, 0);
}

BOOL Win32Calls::FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found) {
  return ::FindNextFileW(search, found);
}

BOOL Win32Calls::FindClose(HANDLE search) { return ::FindClose(search); }

BOOL Win32Calls::MoveFileExW(const wchar_t* from, const wchar_t* to, DWORD flags) {
  return ::MoveFileExW(from, to, flags);
}

BOOL Win32Calls::CreateHardLinkW(const wchar_t* link, const wchar_t* existing) {
  return ::CreateHardLinkW(link, existing, nullptr);
}

BOOL Win32Calls::CopyFileW(const wchar_t* existing, const wchar_t* copy, BOOL fail_if_exists) {
  return ::CopyFileW(existing, copy, fail_if_exists);
}

BOOL Win32Calls::DeleteFileW(const wchar_t* path) { return ::DeleteFileW(path); }

BOOL Win32Calls::LockFileEx(HANDLE file, DWORD flags, DWORD bytes_low, DWORD bytes_high,
                            OVERLAPPED* at) {
  return ::LockFileEx(file, flags, 0, bytes_low, bytes_high, at);
}


DWORD Win32Calls::GetSecurityInfo(HANDLE file, SECURITY_INFORMATION which, PACL* dacl,
                                  PSECURITY_DESCRIPTOR* descriptor) {
  return ::GetSecurityInfo(file, SE_FILE_OBJECT, which, nullptr, nullptr, dacl, nullptr,
                           descriptor);
}

DWORD Win32Calls::GetNamedSecurityInfoW(const wchar_t* path, SECURITY_INFORMATION which, PACL* dacl,
                                        PSECURITY_DESCRIPTOR* descriptor) {
  return ::GetNamedSecurityInfoW(path, SE_FILE_OBJECT, which, nullptr, nullptr, dacl, nullptr,
                                 descriptor);
}

DWORD Win32Calls::SetSecurityInfo(HANDLE file, SECURITY_INFORMATION which, PACL dacl) {
  return ::SetSecurityInfo(file, SE_FILE_OBJECT, which, nullptr, nullptr, dacl, nullptr);
}

bool Win32Calls::KeepsGivenPermissions() {
  static const bool wine =
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return !wine;
}

}  // namespace bigindex
