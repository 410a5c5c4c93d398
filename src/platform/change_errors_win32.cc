#include "platform/change_errors_win32.h"

#include "base/error.h"
#include "platform/file_system.h"
#include "platform/system_error_text_win32.h"
#include "platform/win32_calls.h"

namespace bigindex {
namespace {

bool IsReadOnly(Win32Calls& calls, const std::filesystem::path& path) {
  if (path.empty()) return false;
  const DWORD attributes = calls.GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

}  // namespace

// Tries the right to add a file to the folder for real, with a file of its
// own that vanishes when closed (even if the process is killed): a check of
// the access list alone would miss a folder refused in other ways, such as a
// file system mounted read-only or, under Wine, an immutable folder.
bool RefusesNewFiles(Win32Calls& calls, const std::filesystem::path& folder) {
  const std::filesystem::path probe = folder / L"bigindex-access-probe.bigindex-tmp";
  const HANDLE handle = calls.CreateFileW(probe.c_str(), GENERIC_WRITE, 0, CREATE_NEW,
                                          FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
  if (handle != INVALID_HANDLE_VALUE) {
    calls.CloseHandle(handle);
    return false;
  }
  return ::GetLastError() == ERROR_ACCESS_DENIED;
}

void ThrowChangeError(Win32Calls& calls, MessageCode code, const std::filesystem::path& path,
                      unsigned long error, const std::filesystem::path& other) {
  const Message message = SystemErrorMessage(code, path, error);
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
    throw PassingError(message);
  if (error != ERROR_ACCESS_DENIED || IsReadOnly(calls, path) || IsReadOnly(calls, other))
    throw Error(message);
  // Denied with no mark on the file: a file being deleted while a scanner
  // still holds it, a target held open, or no rights to the folder at all.
  const std::filesystem::path folder = path.parent_path();
  if (RefusesNewFiles(calls, folder))
    throw Error(MessageCode::no_write_access, {.folder = DisplayPath(folder)});
  throw PassingError(message);
}

}  // namespace bigindex
