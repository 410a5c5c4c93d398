#pragma once

#include <string_view>

namespace bigindex {

// The moments at which a run may still stop when asked to (Ctrl-C, a closed
// terminal, a log-off): between archives, between temporary files, and
// before the first rename. Throws Error, saying that the folder is as it
// was, once a stop has been requested. REQUIRES: nothing of the folder has
// been replaced yet.
void StopIfRequested();

// Tests only: when the environment's BIGINDEX_TEST_PAUSE is "moment:FILE",
// creates FILE at moment and waits there, up to ten seconds, for a request
// to stop, so that a test's signal lands exactly there. Moments: "read"
// (after the first archive), "write" (after the first temporary file),
// "rename" (after the first rename).
void PauseForTest(std::string_view moment);

}  // namespace bigindex
