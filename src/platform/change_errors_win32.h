#pragma once

// Windows only: which refusals to create, rename or remove a file pass by
// themselves, and which last.

#include <filesystem>

#include "base/messages.h"

namespace bigindex {

class Win32Calls;

// Throws the error of a failed create, rename or removal of path (other: the
// rename's source). A sharing or lock violation passes by itself
// (PassingError). So does "access denied" unless it has a lasting cause: a
// read-only file, or a folder that refuses the account new files, which gets
// the no-write-access sentence. Anything else is a plain Error. What it looks
// at to tell, it looks at with calls.
[[noreturn]] void ThrowChangeError(Win32Calls& calls, MessageCode code,
                                   const std::filesystem::path& path, unsigned long error,
                                   const std::filesystem::path& other = {});

// Whether folder refuses this account new files, tried for real with a file
// that vanishes when closed.
bool RefusesNewFiles(Win32Calls& calls, const std::filesystem::path& folder);

}  // namespace bigindex
