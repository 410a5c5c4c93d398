#pragma once

// Windows only: the sentence for a failed call of the system.

#include <filesystem>

#include "base/messages.h"

namespace bigindex {

// The system's own sentence for a Windows error code (GetLastError), in UTF-8,
// without its final full stop and line break: in English where Windows has it.
std::string WindowsErrorText(unsigned long error);

// The fields of a refusal with that code: its number, its reason in English
// and, where Windows has it, in the user's language.
MessageFields WindowsErrorFields(MessageFields fields, unsigned long error);

// The language that a refusal's second reason is asked for in (see
// UseLanguageForSystemReasons): a LANGID, 0 for none.
unsigned short ReasonsLanguage();

// The refusal named by code of path: "Cannot <doing> <path>: <the system's
// reason>.", with the system's number.
Message SystemErrorMessage(MessageCode code, const std::filesystem::path& path,
                           unsigned long error);

}  // namespace bigindex
