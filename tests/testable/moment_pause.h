#pragma once

#include "run/stop_points.h"

namespace bigindex::testing {

// The watcher that the environment's BIGINDEX_TEST_PAUSE asks for, or none.
// "moment:FILE" (moments "read": the first archive read, "write": the first
// temporary file written, "rename": the first file replaced) makes the run
// create FILE at that moment and wait there, up to ten seconds, for a
// request to stop, so that a test's signal lands exactly there.
MomentWatcher PauseFromEnvironment();

}  // namespace bigindex::testing
