#include "language/language.h"

#include <algorithm>
#include <optional>

#include "language/translations.h"
#include "platform/languages.h"

namespace bigindex {
namespace {

struct Current {
  std::vector<Translations> translations;  // in the user's order
};

Current& CurrentSettings() {
  static Current current;
  return current;
}

// "it_IT.UTF-8@euro" is tried as "it_IT", then as "it".
std::vector<std::string> Candidates(std::string_view locale) {
  locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
  std::vector<std::string> candidates{std::string(locale)};
  const size_t country = locale.find('_');
  if (country != std::string_view::npos) candidates.emplace_back(locale.substr(0, country));
  return candidates;
}

const BuiltInCatalogue* CatalogueOf(std::span<const BuiltInCatalogue> catalogues,
                                    std::string_view language) {
  for (const BuiltInCatalogue& catalogue : catalogues) {
    if (catalogue.language == language) return &catalogue;
  }
  return nullptr;
}

std::string_view Pattern(std::string_view code, std::string_view english) {
  for (const Translations& translations : CurrentSettings().translations) {
    if (const std::optional<std::string_view> found = translations.Find(code, english))
      return *found;
  }
  return english;
}

// The failures that say what became of the folder: all others leave it as
// it was. A warning's run went on, and says what it did.
bool SaysWhatBecameOfFolder(MessageCode code) {
  if (KindOf(code) != MessageKind::kError) return true;
  switch (code) {
    case MessageCode::run_stopped:
    case MessageCode::replace_failed_nothing_replaced:
    case MessageCode::replace_failed_put_back:
    case MessageCode::replace_failed_not_put_back:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<std::string> ChooseLanguages(const std::vector<std::string>& preferred,
                                         std::span<const BuiltInCatalogue> catalogues) {
  std::vector<std::string> chosen;
  for (const std::string& locale : preferred) {
    for (const std::string& language : Candidates(locale)) {
      if (language == "en" || language.starts_with("en_")) return chosen;
      if (CatalogueOf(catalogues, language) && std::ranges::find(chosen, language) == chosen.end())
        chosen.push_back(language);
    }
  }
  return chosen;
}

void UseLanguages(const std::vector<std::string>& languages,
                  std::span<const BuiltInCatalogue> catalogues) {
  Current& current = CurrentSettings();
  current.translations.clear();
  std::string_view first;
  for (const std::string& language : languages) {
    const BuiltInCatalogue* catalogue = CatalogueOf(catalogues, language);
    if (!catalogue) continue;
    std::optional<Translations> translations = Translations::FromMo(catalogue->mo);
    if (!translations) continue;
    if (current.translations.empty()) first = language;
    current.translations.push_back(std::move(*translations));
  }
  UseLanguageForSystemReasons(first);
}

std::string Localized(const Message& message) {
  Message local = message;
  if (!local.fields.local_reason.empty() && !CurrentSettings().translations.empty())
    local.fields.reason = local.fields.local_reason;
  return FillIn(Pattern(CodeName(message.code), English(message.code)), local,
                [](const Message& cause) { return Localized(cause); });
}

std::string FailureText(const Message& failure) {
  const std::string sentence = Localized(failure);
  if (SaysWhatBecameOfFolder(failure.code)) return sentence;
  return Localized(TextCode::nothing_changed, {.reason = sentence});
}

std::string WarningText(const Message& warning) {
  return Localized(TextCode::warning_line, {.reason = Localized(warning)});
}

std::string Localized(TextCode code, const MessageFields& fields) {
  return FillIn(Pattern(CodeName(code), English(code)), fields);
}

}  // namespace bigindex
