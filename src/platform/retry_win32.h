#pragma once

// Windows only: which refusals to create, rename or remove a file pass by
// themselves, and the file services that try those again.

#include <filesystem>
#include <memory>
#include <string>

#include "base/messages.h"
#include "platform/file_system.h"

namespace bigindex {

// The refusal named by code of path: "Cannot <doing> <path>: <the system's reason>."
Message SystemErrorMessage(MessageCode code, const std::filesystem::path& path,
                           unsigned long error);

// Throws the error of a failed create, rename or removal of path (other: the
// rename's source). A sharing or lock violation passes by itself
// (PassingError). So does "access denied" unless it has a lasting cause: a
// read-only file, or a folder that refuses the account new files, which gets
// the no-write-access sentence. Anything else is a plain Error.
[[noreturn]] void ThrowChangeError(MessageCode code, const std::filesystem::path& path,
                                   unsigned long error, const std::filesystem::path& other = {});

// files, trying changes again while another program holds the file; or files
// alone when the environment variable BIGINDEX_TEST_NO_RETRIES is set, which
// lets the tests show that the retries are what makes a run succeed.
std::unique_ptr<FileSystem> WithRetries(std::unique_ptr<FileSystem> files);

}  // namespace bigindex
