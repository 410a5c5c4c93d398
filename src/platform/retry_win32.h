#pragma once

// Windows only: the file services that try changes again.

#include <memory>

#include "base/messages.h"
#include "platform/file_system.h"

namespace bigindex {

// files, trying changes again while another program holds the file.
std::unique_ptr<FileSystem> WithRetries(std::unique_ptr<FileSystem> files);

// Windows' own file services without the retries that NewDiskFileSystem
// adds over them, with which a test shows that the retries are what makes a
// run beside an antivirus scanner succeed.
std::unique_ptr<FileSystem> NewFileSystemWithoutRetries();

}  // namespace bigindex
