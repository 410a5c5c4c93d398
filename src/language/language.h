#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/messages.h"
#include "base/texts.h"

namespace bigindex {

// The language of the texts a person reads. English is built into the code;
// every other language is a catalogue built into the program. Reports for
// programs (--list, --check's lines, JSON) are never translated.

// The first of the user's languages, in their order, that the program speaks:
// a catalogue's language ("it"), or "" for English, which ends the search as
// it is always there. Each is a locale's name ("it_IT.UTF-8", "pt_BR", "de")
// and is tried as language and country, then as language alone.
std::string ChooseLanguage(const std::vector<std::string>& preferred);

// From now on, texts and messages for people are in language (a name that
// ChooseLanguage gives), and so are the system's reasons where it has them.
void UseLanguage(std::string_view language);

// A message's sentence in the current language.
std::string Localized(const Message& message);

// A failure as a person reads it: its sentence in the current language, and
// that nothing was changed, unless the sentence says itself what became of
// the folder. Programs get Render's sentence alone.
std::string FailureText(const Message& failure);

// A warning as a person reads it on a terminal: "warning: " and its
// sentence, in the current language.
std::string WarningText(const Message& warning);

// A sentence standing as another's reason: without its full stop.
std::string AsReason(std::string sentence);

// A message of code whose reason is cause's sentence: in English for
// programs, and in the current language for people.
Message BecauseOf(MessageCode code, const Message& cause);

// A text in the current language, its {field}s filled from fields.
std::string Localized(TextCode code, const MessageFields& fields = {});

}  // namespace bigindex
