#include <io.h>
#include <windows.h>

#include <string>

#include "platform/error.h"
#include "platform/system.h"
#include "platform/unicode_win32.h"

namespace bigindex {
namespace {

// The console that the stream writes to, or null for a file, a pipe or none.
// A console, not just a character device: _isatty is also true for NUL.
HANDLE ConsoleOf(std::FILE* stream) {
  const intptr_t handle = ::_get_osfhandle(::_fileno(stream));
  if (handle == -1 || handle == -2) return nullptr;
  DWORD mode = 0;
  return ::GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode)
             ? reinterpret_cast<HANDLE>(handle)
             : nullptr;
}

}  // namespace

std::filesystem::path ProgramFolder() {
  // The module's own path, in UTF-16, so that a folder such as
  // C:\Giochi\Calcio ñ survives whatever the ANSI code page is.
  std::wstring exe(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, exe.data(), DWORD(exe.size()));
    if (length == 0) {
      throw Error("Cannot find the program's own folder: " + WindowsErrorText(::GetLastError()) +
                  ".");
    }
    if (length < exe.size()) {
      exe.resize(length);
      break;
    }
    exe.resize(exe.size() * 2);  // truncated: try again with more room
  }
  return std::filesystem::path(exe).parent_path();
}

std::filesystem::path PathFromUtf8(const std::string& text) {
  // std::filesystem::path(std::string) would decode in the ANSI code page.
  return std::filesystem::path(WideFromUtf8(text));
}

std::filesystem::path AbsoluteFolder(const std::filesystem::path& folder) {
  // std::filesystem::absolute of the C runtime takes \\server\share for a
  // folder of the current drive; GetFullPathNameW is what Explorer and cmd use.
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(folder.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (length == 0) {
      throw Error("Cannot use " + Utf8FromWide(folder.native()) + ": " +
                  WindowsErrorText(::GetLastError()) + ".");
    }
    if (length < full.size()) {
      full.resize(length);
      return std::filesystem::path(full);
    }
    full.resize(length);  // too small: length is the room needed
  }
}

void WriteText(std::FILE* stream, std::string_view text) {
  const HANDLE console = ConsoleOf(stream);
  if (console == nullptr) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  // What the stream already holds goes first, then the characters themselves.
  std::fflush(stream);
  const std::wstring characters = WideFromUtf8(text);
  DWORD written = 0;
  ::WriteConsoleW(console, characters.data(), DWORD(characters.size()), &written, nullptr);
}

char DecimalSeparator() {
  wchar_t separator[8] = {};
  const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator,
                                       int(std::size(separator)));
  // The messages are built from single ASCII characters; any other separator
  // (none of the usual ones) falls back to the full stop.
  if (length == 2 && separator[0] > L' ' && separator[0] < 0x7F) return char(separator[0]);
  return '.';
}

bool IsTerminal(std::FILE* stream) { return ConsoleOf(stream) != nullptr; }

}  // namespace bigindex
