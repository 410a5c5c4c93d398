#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/messages.h"

namespace bigindex {

// The user's languages, most wanted first, as locale names ("it_IT.UTF-8",
// "de"). Windows: the user's UI language. Elsewhere gettext's order: the
// list in LANGUAGE, else LC_ALL, LC_MESSAGES or LANG, the first one set;
// none for the C locale, whose messages are English.
std::vector<std::string> PreferredLanguages();

// The language ("it"; "" for English) that the system's reasons are asked
// for in beside their English: see MessageFields::local_reason.
void UseLanguageForSystemReasons(std::string_view language);

// The fields of a refusal that the C library reports as errno: its number,
// its reason in English and, where the system has it, in the user's language.
MessageFields ErrnoFields(MessageFields fields, int error);

}  // namespace bigindex
