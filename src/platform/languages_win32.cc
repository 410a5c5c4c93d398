#include <windows.h>

#include <cstring>

#include "platform/languages.h"
#include "platform/system_error_text_win32.h"
#include "platform/unicode_win32.h"

namespace bigindex {
namespace {

// The language that the system's reasons are given in beside English; 0 for none.
LANGID reasons_language = 0;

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

unsigned short ReasonsLanguage() { return reasons_language; }

}  // namespace bigindex
