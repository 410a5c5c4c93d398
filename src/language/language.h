#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/messages.h"
#include "base/texts.h"
#include "language/translations.h"

namespace bigindex {

// The language of the texts a person reads. English is built into the code;
// every other language is a catalogue built into the program. Reports for
// programs (--list, --check's lines, JSON) are never translated.

// The user's languages, in their order, that have a catalogue ("it"), as
// far as English, which ends the list as it is always there; none for
// English alone. Each is a locale's name ("it_IT.UTF-8", "pt_BR", "de") and
// is tried as language and country, then as language alone.
std::vector<std::string> ChooseLanguages(
    const std::vector<std::string>& preferred,
    std::span<const BuiltInCatalogue> catalogues = BuiltInCatalogues());

// From now on, texts and messages for people are in languages (names that
// ChooseLanguages gives), message by message as gettext does: each in the
// first of them whose catalogue has it, else in English. The system's
// reasons are in the first, where the system has it.
void UseLanguages(const std::vector<std::string>& languages,
                  std::span<const BuiltInCatalogue> catalogues = BuiltInCatalogues());

// A message's sentence in the current language, its causes' too.
std::string Localized(const Message& message);

// A failure as a person reads it: its sentence in the current language, and
// that nothing was changed, unless the sentence says itself what became of
// the folder. Programs get Render's sentence alone.
std::string FailureText(const Message& failure);

// A warning as a person reads it on a terminal: "warning: " and its
// sentence, in the current language.
std::string WarningText(const Message& warning);

// A text in the current language, its {field}s filled from fields.
std::string Localized(TextCode code, const MessageFields& fields = {});

}  // namespace bigindex
