/*
 * Turns a pending stop request into the run_stopped Error at each stop point.
 */
#include "run/stop_points.h"

#include "base/error.h"
#include "platform/stop_requests.h"

namespace bigindex {

void StopIfRequested() {
  if (!StopRequested()) return;
  throw Error(MessageCode::run_stopped);
}

}  // namespace bigindex
