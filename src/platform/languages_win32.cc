#include <windows.h>

#include <cstring>

#include "platform/languages.h"
#include "platform/system_error_text_win32.h"
#include "platform/unicode_win32.h"

namespace bigindex {
namespace {

// The language that the system's reasons are given in beside English; 0 for none.
LANGID reasons_language = 0;

// The system's sentence for error in language, or "" where it has none.
std::string ErrorTextIn(unsigned long error, LANGID language) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return "";
  std::wstring text(buffer, length);
  ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  return Utf8FromWide(text);
}

}  // namespace

std::vector<std::string> PreferredLanguages() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const LCID locale = MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT);
  if (::LCIDToLocaleName(locale, name, LOCALE_NAME_MAX_LENGTH, 0) == 0) return {};
  std::string text = Utf8FromWide(name);  // "it-IT"
  for (char& c : text) {
    if (c == '-') c = '_';
  }
  return {text};
}

// The language chosen comes from the UI language, the one Windows has.
void UseLanguageForSystemReasons(std::string_view language) {
  reasons_language = language.empty() ? 0 : ::GetUserDefaultUILanguage();
}

// The C runtime's reasons are English only.
MessageFields ErrnoFields(MessageFields fields, int error) {
  fields.system_error = uint64_t(error);
  fields.reason = std::strerror(error);
  return fields;
}

// English where Windows has it, else in the system's own language, which a
// Windows without English gives alone.
std::string WindowsErrorText(unsigned long error) {
  std::string text = ErrorTextIn(error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  if (text.empty()) text = ErrorTextIn(error, 0);
  if (text.empty()) text = "Windows error " + std::to_string(error);
  return text;
}

MessageFields WindowsErrorFields(MessageFields fields, unsigned long error) {
  fields.system_error = error;
  fields.reason = WindowsErrorText(error);
  if (reasons_language != 0) {
    std::string local = ErrorTextIn(error, reasons_language);
    if (local != fields.reason) fields.local_reason = std::move(local);
  }
  return fields;
}

}  // namespace bigindex
