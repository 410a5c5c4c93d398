#pragma once

// Windows only: the calls through which the Windows file services reach the
// disk.

#include <windows.h>

#include <memory>

#include "platform/file_system.h"

namespace bigindex {

// Every Win32 call with which the file services open, read, change or look at
// a file or a folder, each as Windows declares it, less the arguments that
// are always the same (no security attributes, template, overlapped reads or
// system ACL; always a file object). The real calls by default; a test passes
// its own to make any single one of them fail, or move fewer bytes, and
// watch what the run does about it. Each failure leaves its code for
// GetLastError, as the real call does, except the security calls, which
// return it.
class Win32Calls {
 public:
  virtual ~Win32Calls() = default;

  virtual HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD sharing, DWORD disposition,
                             DWORD flags);
  virtual HANDLE ReOpenFile(HANDLE file, DWORD access, DWORD sharing, DWORD flags);
  virtual BOOL CloseHandle(HANDLE handle);
  virtual BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, DWORD method);
  virtual BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* got);
  virtual BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* put);
  virtual BOOL FlushFileBuffers(HANDLE file);
  virtual BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info);
  virtual BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* info,
                                            DWORD size);
  virtual BOOL SetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* info,
                                          DWORD size);
  // FILE_TYPE_UNKNOWN with an error left when the call failed.
  virtual DWORD GetFileType(HANDLE file);
  virtual DWORD GetFileAttributesW(const wchar_t* path);
  // The standard information, every name matched.
  virtual HANDLE FindFirstFileExW(const wchar_t* pattern, WIN32_FIND_DATAW* found);
  virtual BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found);
  virtual BOOL FindClose(HANDLE search);
  virtual BOOL MoveFileExW(const wchar_t* from, const wchar_t* to, DWORD flags);
  virtual BOOL CreateHardLinkW(const wchar_t* link, const wchar_t* existing);
  virtual BOOL CopyFileW(const wchar_t* existing, const wchar_t* copy, BOOL fail_if_exists);
  virtual BOOL DeleteFileW(const wchar_t* path);
  // A byte range's lock through a synchronous handle, which lasts until the
  // handle is closed.
  virtual BOOL LockFileEx(HANDLE file, DWORD flags, DWORD bytes_low, DWORD bytes_high,
                          OVERLAPPED* at);

  // A file's security: what is asked for of the open file, or of the one at
  // path, with the descriptor that holds it (freed with LocalFree); and what
  // is set of the open file. ERROR_SUCCESS or the error.
  virtual DWORD GetSecurityInfo(HANDLE file, SECURITY_INFORMATION which, PACL* dacl,
                                PSECURITY_DESCRIPTOR* descriptor);
  virtual DWORD GetNamedSecurityInfoW(const wchar_t* path, SECURITY_INFORMATION which, PACL* dacl,
                                      PSECURITY_DESCRIPTOR* descriptor);
  virtual DWORD SetSecurityInfo(HANDLE file, SECURITY_INFORMATION which, PACL dacl);

  // Whether a DACL given to a file is kept as given. Not under Wine, which
  // keeps a file's permissions as its Unix mode, and rebuilds that from a
  // DACL unfaithfully: the DACL of an rw------- or rw-r--r-- file, given
  // back, makes it rwxrwxr-x. No call is made.
  virtual bool KeepsGivenPermissions();
};

// The Windows file services, making every call that touches a file or a
// folder through calls, without the retries that NewDiskFileSystem adds.
std::unique_ptr<FileSystem> NewWin32FileSystem(std::shared_ptr<Win32Calls> calls);

}  // namespace bigindex
