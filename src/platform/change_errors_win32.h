#pragma once

// Windows only: which refusals to create, rename or remove a file pass by
// themselves, and which last.

#include <filesystem>

#include "base/messages.h"

namespace bigindex {

// Throws the error of a failed create, rename or removal of path (other: the
// rename's source). A sharing or lock violation passes by itself
// (PassingError). So does "access denied" unless it has a lasting cause: a
// read-only file, or a folder that refuses the account new files, which gets
// the no-write-access sentence. Anything else is a plain Error.
// Whether folder refuses this account new files, tried for real with a file
// that vanishes when closed.
bool RefusesNewFiles(const std::filesystem::path& folder);

[[noreturn]] void ThrowChangeError(MessageCode code, const std::filesystem::path& path,
                                   unsigned long error, const std::filesystem::path& other = {});

}  // namespace bigindex
