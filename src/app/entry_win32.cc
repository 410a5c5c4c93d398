// bigindex.exe is a GUI-subsystem program, so that a double-click opens no
// console window; text mode then needs a console of its own to write to,
// which it borrows from cmd or PowerShell when started there (start /wait).
// Its twin bigindex.com, of the console subsystem, has its console from the
// start: the same entry finds its handles there and borrows nothing.

#include "app/entry_win32.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "app/command_line.h"
#include "platform/unicode_win32.h"

namespace bigindex {
namespace {

// A standard handle that the program was given: a console, or a file or pipe
// that the caller redirected it to. A GUI program started from a console
// without redirection has none.
bool HasStandardHandle(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The console's output opened as Windows opens it, on the stream's own
// descriptor number. Wine's C runtime leaves a stream that was started
// without a handle with no descriptor at all, and its freopen refuses such a
// stream; msvcrt's FILE is open to giving it its number back.
bool OpenConsoleOn(std::FILE* stream, int number) {
  const HANDLE console =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return false;
  const int descriptor = ::_open_osfhandle(intptr_t(console), _O_TEXT);
  if (descriptor < 0) {
    ::CloseHandle(console);
    return false;
  }
  const bool given = ::_dup2(descriptor, number) == 0;
  ::_close(descriptor);
#ifndef _UCRT
  if (given && ::_fileno(stream) < 0) stream->_file = number;
#endif
  return given && ::_fileno(stream) == number;
}

// The stream, and its standard handle with it, sent to the console.
void ReopenOnConsole(std::FILE* stream, DWORD which) {
  if (std::freopen("CONOUT$", "w", stream) == nullptr &&
      !OpenConsoleOn(stream, which == STD_OUTPUT_HANDLE ? 1 : 2))
    return;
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

}  // namespace

int EnterProgram(const ProgramSeams& seams) {
  const ParentConsole console;
  return RunProgram(SplitWindowsCommandLine(Utf8FromWide(::GetCommandLineW())), seams);
}

}  // namespace bigindex
