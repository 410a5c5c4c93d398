#include "run/stop_points.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "base/error.h"
#include "platform/stop_requests.h"

namespace bigindex {

void StopIfRequested() {
  if (!StopRequested()) return;
  throw Error(MessageCode::run_stopped);
}

void PauseForTest(std::string_view moment) {
  const char* pause = std::getenv("BIGINDEX_TEST_PAUSE");
  if (pause == nullptr) return;
  const std::string_view wanted(pause);
  if (!wanted.starts_with(moment) || wanted.substr(moment.size(), 1) != ":") return;
  std::ofstream(std::string(wanted.substr(moment.size() + 1))).put('\n');
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!StopRequested() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace bigindex
