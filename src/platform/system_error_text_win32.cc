/*
 * Turns Windows error codes into UTF-8 sentences for messages. FormatMessageW gives the text in
 * English first, then in language 0, which lets it choose. WindowsErrorFields adds a second reason
 * in ReasonsLanguage when that differs.
 */
#include "platform/system_error_text_win32.h"

#include <windows.h>

#include "base/error.h"
#include "platform/file_system.h"
#include "platform/unicode_win32.h"

namespace bigindex {
namespace {

// The system's sentence for error in language, or "" where it has none.
std::string ErrorTextIn(unsigned long error, LANGID language) {
  wchar_t* buffer = nullptr;
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes FormatMessageW allocate buffer itself, hence the cast of
  // its address and the LocalFree below.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return "";
  std::wstring text(buffer, length);
  ::LocalFree(buffer);
  // Trims trailing line breaks, spaces and full stops, so "Access is denied.\r\n" becomes "Access
  // is denied".
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  return Utf8FromWide(text);
}

}  // namespace

// English where Windows has it, else in the system's own language, which a
// Windows without English gives alone.
std::string WindowsErrorText(unsigned long error) {
  std::string text = ErrorTextIn(error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  if (text.empty()) text = ErrorTextIn(error, 0);
  // The number alone is the last resort, so the text is never empty.
  if (text.empty()) text = "Windows error " + std::to_string(error);
  return text;
}

MessageFields WindowsErrorFields(MessageFields fields, unsigned long error) {
  fields.system_error = error;
  fields.reason = WindowsErrorText(error);
  if (const LANGID language = ReasonsLanguage(); language != 0) {
    std::string local = ErrorTextIn(error, language);
    // A local reason equal to the English one is left out, so it is not shown twice.
    if (local != fields.reason) fields.local_reason = std::move(local);
  }
  return fields;
}

Message SystemErrorMessage(MessageCode code, const std::filesystem::path& path,
                           unsigned long error) {
  return {code, WindowsErrorFields(PathFields(path), error)};
}

}  // namespace bigindex
