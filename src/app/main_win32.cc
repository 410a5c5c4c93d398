// The Windows entry point. bigindex.exe is a GUI-subsystem program, so that a
// double-click opens no console window; text mode then needs a console of its
// own to write to, which it borrows from cmd or PowerShell when started there.

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/unicode_win32.h"

namespace {

// A standard handle that the program was given: a console, or a file or pipe
// that the caller redirected it to. A GUI program started from a console
// without redirection has none.
bool HasStandardHandle(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void ReopenOnConsole(std::FILE* stream, DWORD which) {
  if (std::freopen("CONOUT$", "w", stream) == nullptr) return;
  ::SetStdHandle(which, reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream))));
}

// For the program's lifetime: standard output and error that lack a handle
// are sent to the parent's console (which is written in UTF-16, see
// WriteText). Double-clicked, there is no parent console and the streams stay
// without a target; writes to them then fail quietly.
class ParentConsole {
 public:
  ParentConsole() {
    const bool has_out = HasStandardHandle(STD_OUTPUT_HANDLE);
    const bool has_err = HasStandardHandle(STD_ERROR_HANDLE);
    if (has_out && has_err) return;
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!has_out) ReopenOnConsole(stdout, STD_OUTPUT_HANDLE);
    if (!has_err) ReopenOnConsole(stderr, STD_ERROR_HANDLE);
  }
  ParentConsole(const ParentConsole&) = delete;
  ParentConsole& operator=(const ParentConsole&) = delete;
  ~ParentConsole() {
    std::fflush(stdout);
    std::fflush(stderr);
  }
};

// bigindex.exe runs from the data folder, which holds whatever mods brought:
// a DLL there named like one the process loads must not be loaded. Windows
// looks in the program's folder (and the current folder) before System32
// unless told otherwise; the folder dialog and the system's own libraries
// load more libraries by name. (The libraries it imports are all known DLLs,
// which Windows takes from System32 whatever the search order.)
// SetDefaultDllDirectories came to Windows 7
// with KB2533623, so it is looked up; without it the search stays as it was.
// BIGINDEX_TEST_DLL_SEARCH=unrestricted leaves it so, for a test's control run.
void RestrictDllSearchToSystem32() {
  const char* test = std::getenv("BIGINDEX_TEST_DLL_SEARCH");
  if (test != nullptr && std::string_view(test) == "unrestricted") return;
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
  if (kernel32 == nullptr) return;
  const auto set_default_dll_directories = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
      reinterpret_cast<void*>(::GetProcAddress(kernel32, "SetDefaultDllDirectories")));
  if (set_default_dll_directories != nullptr)
    set_default_dll_directories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace

// The command line is read whole, not from argv: the C runtime's rules take
// the backslash of "C:\Giochi\data\" for an escaped quote.
int wmain(int, wchar_t**) {
  RestrictDllSearchToSystem32();
  const ParentConsole console;
  return bigindex::RunProgram(
      bigindex::SplitWindowsCommandLine(bigindex::Utf8FromWide(::GetCommandLineW())));
}
