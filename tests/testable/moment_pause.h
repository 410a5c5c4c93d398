#pragma once

#include "run/stop_points.h"

namespace bigindex::testing {

// The watcher that the environment's BIGINDEX_TEST_PAUSE asks for, or none.
// "moment:FILE" (moments "held": the folder held, by --check and --list too,
// "read": the first archive read, "write": the first temporary file written,
// "rename": the first file replaced) makes the command create FILE at that
// moment and wait there until a stop is requested or the test removes FILE:
// a test's signal then lands exactly there, or the test readies whatever is
// to meet the rest of the command.
MomentWatcher PauseFromEnvironment();

}  // namespace bigindex::testing
