#include <io.h>
#include <windows.h>

#include <string>

#include "platform/error.h"
#include "platform/system.h"
#include "platform/unicode_win32.h"

namespace bigindex {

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

char DecimalSeparator() {
  wchar_t separator[8] = {};
  const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator,
                                       int(std::size(separator)));
  // The messages are built from single ASCII characters; any other separator
  // (none of the usual ones) falls back to the full stop.
  if (length == 2 && separator[0] > L' ' && separator[0] < 0x7F) return char(separator[0]);
  return '.';
}

bool IsTerminal(std::FILE* stream) {
  // A console, not just a character device: _isatty is also true for NUL.
  const intptr_t handle = ::_get_osfhandle(::_fileno(stream));
  if (handle == -1 || handle == -2) return false;
  DWORD mode = 0;
  return ::GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode) != 0;
}

}  // namespace bigindex
