#pragma once

// Windows only: the sentence for a failed call of the system.

#include <filesystem>

#include "base/messages.h"

namespace bigindex {

// The refusal named by code of path: "Cannot <doing> <path>: <the system's
// reason>.", with the system's number.
Message SystemErrorMessage(MessageCode code, const std::filesystem::path& path,
                           unsigned long error);

}  // namespace bigindex
