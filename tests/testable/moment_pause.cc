/*
 * Turns BIGINDEX_TEST_PAUSE into a callback that the run calls at each of its moments. At the
 * named moment it writes the marker file and sleeps until the file is gone or a stop is requested.
 */
#include "testable/moment_pause.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "platform/stop_requests.h"

namespace bigindex::testing {
namespace {

std::string_view MomentName(RunMoment moment) {
  switch (moment) {
    case RunMoment::kFolderHeld:
      return "held";
    case RunMoment::kArchiveRead:
      return "read";
    case RunMoment::kTemporaryWritten:
      return "write";
    case RunMoment::kFileReplaced:
      return "rename";
  }
  return "";
}

void PauseFor(const std::string& marker) {
  std::ofstream(marker).put('\n');
  std::error_code unseen;
  // An error from exists counts as the file being gone, so the pause ends.
  while (!StopRequested() && std::filesystem::exists(marker, unseen))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

MomentWatcher PauseFromEnvironment() {
  const char* pause = std::getenv("BIGINDEX_TEST_PAUSE");
  if (pause == nullptr) return {};
  return [wanted = std::string(pause)](RunMoment moment) {
    const std::string_view name = MomentName(moment);
    // The whole name and a colon must lead the value. "held:/tmp/m" pauses at kFolderHeld with
    // marker /tmp/m, while "held" alone or "heldx:y" does not.
    if (wanted.starts_with(name) && wanted.size() > name.size() && wanted[name.size()] == ':')
      PauseFor(wanted.substr(name.size() + 1));
  };
}

}  // namespace bigindex::testing
