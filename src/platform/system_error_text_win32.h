#pragma once

// Windows only: the sentence for a failed call of the system.

#include <filesystem>
#include <string>

namespace bigindex {

// "Cannot <doing> <path>: <the system's reason>."
std::string SystemErrorMessage(const std::string& doing, const std::filesystem::path& path,
                               unsigned long error);

}  // namespace bigindex
