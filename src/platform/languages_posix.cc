/*
 * Reads the user's languages from the environment in gettext's order and keeps one process-wide
 * locale, reasons_locale, for translating strerror text. UseLanguageForSystemReasons replaces that
 * locale, freeing the old one, and ErrnoFields reads it, so a call to the former changes what
 * later calls of the latter return.
 */
#include <locale.h>

#include <cstdlib>
#include <cstring>

#include "platform/languages.h"

namespace bigindex {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string MessagesLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (std::string value = Environment(name); !value.empty()) return value;
  }
  return "";
}

bool IsCLocale(const std::string& locale) {
  return locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

std::vector<std::string> Split(const std::string& list, char separator) {
  std::vector<std::string> items;
  size_t at = 0;
  // at may reach list.size() so the last item is kept, and empty items between adjacent separators
  // are skipped: "it::de" gives {"it", "de"}.
  while (at <= list.size()) {
    const size_t end = std::min(list.find(separator, at), list.size());
    if (end > at) items.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return items;
}

// The system's locale for language's reasons: the user's own when it is in
// that language, else the usual UTF-8 one of its country of the same name.
locale_t LocaleFor(std::string_view language) {
  if (language.empty()) return nullptr;
  std::vector<std::string> names;
  const std::string own = MessagesLocale();
  if (own.starts_with(language)) names.push_back(own);
  std::string country(language.substr(0, language.find('_')));
  for (char& c : country) c = char(std::toupper(static_cast<unsigned char>(c)));
  // For "it" this tries "it_IT.UTF-8" and then "it_IT.utf8".
  const std::string usual = std::string(language.substr(0, language.find('_'))) + "_" + country;
  names.insert(names.end(), {usual + ".UTF-8", usual + ".utf8"});
  for (const std::string& name : names) {
    if (locale_t locale = ::newlocale(LC_ALL_MASK, name.c_str(), nullptr)) return locale;
  }
  return nullptr;
}

locale_t reasons_locale = nullptr;

}  // namespace

std::vector<std::string> PreferredLanguages() {
  const std::string locale = MessagesLocale();
  // A C or unset locale yields no languages, even when LANGUAGE is set.
  if (IsCLocale(locale)) return {};
  if (std::string list = Environment("LANGUAGE"); !list.empty()) return Split(list, ':');
  return {locale};
}

void UseLanguageForSystemReasons(std::string_view language) {
  if (reasons_locale != nullptr) ::freelocale(reasons_locale);
  reasons_locale = LocaleFor(language);
}

MessageFields ErrnoFields(MessageFields fields, int error) {
  fields.system_error = uint64_t(error);
  fields.reason = std::strerror(error);
  if (reasons_locale != nullptr) {
    std::string local = ::strerror_l(error, reasons_locale);
    // Only text that differs from the English is kept, so local_reason stays unset where the
    // locale answers in English.
    if (local != fields.reason) fields.local_reason = std::move(local);
  }
  return fields;
}

}  // namespace bigindex
