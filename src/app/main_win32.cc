// The Windows entry point. bigindex.exe is a GUI-subsystem program, so that a
// double-click opens no console window; text mode then needs a console of its
// own to write to, which it borrows from cmd or PowerShell when started there.

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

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
// are sent to the parent's console, which shows UTF-8 meanwhile. Double-
// clicked, there is no parent console and the streams stay without a target;
// writes to them then fail quietly.
class ParentConsole {
 public:
  ParentConsole() {
    const bool has_out = HasStandardHandle(STD_OUTPUT_HANDLE);
    const bool has_err = HasStandardHandle(STD_ERROR_HANDLE);
    if (has_out && has_err) return;
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!has_out) ReopenOnConsole(stdout, STD_OUTPUT_HANDLE);
    if (!has_err) ReopenOnConsole(stderr, STD_ERROR_HANDLE);
    saved_code_page_ = ::GetConsoleOutputCP();
    ::SetConsoleOutputCP(CP_UTF8);
  }
  ParentConsole(const ParentConsole&) = delete;
  ParentConsole& operator=(const ParentConsole&) = delete;
  ~ParentConsole() {
    std::fflush(stdout);
    std::fflush(stderr);
    // The console is the user's: leave it with the code page it had.
    if (saved_code_page_ != 0) ::SetConsoleOutputCP(saved_code_page_);
  }

 private:
  UINT saved_code_page_ = 0;
};

// The C runtime reads "C:\Calcio ñ\" (a quoted folder with its trailing
// backslash, as cmd's completion writes it) as C:\Calcio ñ" with an escaped
// quote. No Windows file name holds a quote, so one at the end of a folder
// argument can only be that backslash.
std::string ArgumentFromWide(std::wstring argument) {
  if (argument.size() > 1 && argument.front() != L'-' && argument.back() == L'"') {
    argument.back() = L'\\';
  }
  return bigindex::Utf8FromWide(argument);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const ParentConsole console;
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(ArgumentFromWide(argv[i]));
  return bigindex::RunProgram(arguments);
}
