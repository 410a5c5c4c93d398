#pragma once

// Windows only: the file services that try changes again.

#include <memory>

#include "base/messages.h"
#include "platform/file_system.h"

namespace bigindex {

// files, trying changes again while another program holds the file; or files
// alone when the environment variable BIGINDEX_TEST_NO_RETRIES is set, which
// lets the tests show that the retries are what makes a run succeed.
std::unique_ptr<FileSystem> WithRetries(std::unique_ptr<FileSystem> files);

}  // namespace bigindex
