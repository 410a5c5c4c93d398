/*
 * Wraps files in a RetryingFileSystem whose waits between attempts block the calling thread with
 * std::this_thread::sleep_for.
 */
#include "platform/retry_win32.h"

#include <thread>

#include "base/error.h"
#include "platform/retrying_file_system.h"

namespace bigindex {

std::unique_ptr<FileSystem> WithRetries(std::unique_ptr<FileSystem> files) {
  return std::make_unique<RetryingFileSystem>(
      std::move(files), [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); });
}

}  // namespace bigindex
