#include <io.h>
#include <windows.h>

#include <string>

#include "base/error.h"
#include "platform/system.h"
#include "platform/system_error_text_win32.h"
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

// An environment variable's value, or nothing when it is not set.
std::wstring Environment(const wchar_t* name) {
  std::wstring value(::GetEnvironmentVariableW(name, nullptr, 0), L'\0');
  if (value.empty()) return value;
  value.resize(::GetEnvironmentVariableW(name, value.data(), DWORD(value.size())));
  return value;
}

std::wstring WithoutTrailingSeparator(std::wstring path) {
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

// Whether path is root or lies inside it, as Windows compares names.
bool LiesUnder(const std::wstring& path, const std::wstring& root) {
  if (root.empty() || path.size() < root.size()) return false;
  if (path.size() > root.size() && path[root.size()] != L'\\') return false;
  return ::CompareStringOrdinal(path.data(), int(root.size()), root.data(), int(root.size()),
                                TRUE) == CSTR_EQUAL;
}

}  // namespace

std::filesystem::path ProgramFolder() {
  // The module's own path, in UTF-16, so that a folder such as
  // C:\Giochi\Calcio ñ survives whatever the ANSI code page is.
  std::wstring exe(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, exe.data(), DWORD(exe.size()));
    if (length == 0) {
      const DWORD error = ::GetLastError();
      throw Error(MessageCode::program_folder_unknown, WindowsErrorFields({}, error));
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
      const DWORD error = ::GetLastError();
      throw Error(MessageCode::folder_unusable,
                  WindowsErrorFields({.folder = Utf8FromWide(folder.native())}, error));
    }
    if (length < full.size()) {
      full.resize(length);
      return std::filesystem::path(full);
    }
    full.resize(length);  // too small: length is the room needed
  }
}

std::optional<std::filesystem::path> VirtualStoreFolder(const std::filesystem::path& folder) {
  std::filesystem::path preferred = folder;
  preferred.make_preferred();
  std::wstring full = WithoutTrailingSeparator(preferred.native());
  if (full.starts_with(L"\\\\?\\")) full.erase(0, 4);
  // Only folders on a drive are redirected, C:\Program Files\... to
  // VirtualStore\Program Files\...
  if (full.size() < 3 || full[1] != L':' || full[2] != L'\\') return std::nullopt;
  const std::wstring store = Environment(L"LOCALAPPDATA");
  if (store.empty()) return std::nullopt;
  for (const wchar_t* root :
       {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432", L"SystemRoot", L"ProgramData"}) {
    if (LiesUnder(full, WithoutTrailingSeparator(Environment(root)))) {
      return std::filesystem::path(store) / L"VirtualStore" / full.substr(3);
    }
  }
  return std::nullopt;
}

bool LiesInTemporaryFolder(const std::filesystem::path& folder) {
  wchar_t temporary[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathW(DWORD(std::size(temporary)), temporary);
  if (length == 0 || length > MAX_PATH) return false;
  std::filesystem::path preferred = folder;
  preferred.make_preferred();
  return LiesUnder(preferred.native(), WithoutTrailingSeparator(std::wstring(temporary, length)));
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

// A GUI program started without a console has no standard output handle,
// unless its caller gave it one (a file, a pipe, NUL).
OutputTarget StandardOutputTarget() {
  const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      ::GetFileType(handle) == FILE_TYPE_UNKNOWN)
    return OutputTarget::kNowhere;
  return IsTerminal(stdout) ? OutputTarget::kTerminal : OutputTarget::kFileOrPipe;
}

}  // namespace bigindex
