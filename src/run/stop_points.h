#pragma once

#include <functional>

namespace bigindex {

// The moments at which a run may still stop when asked to (Ctrl-C, a closed
// terminal, a log-off): between archives, between temporary files, and
// before the first rename. Throws Error, saying that the folder is as it
// was, once a stop has been requested. REQUIRES: nothing of the folder has
// been replaced yet.
void StopIfRequested();

// The moments of a run that decide what a stop leaves behind: the first
// archive read, the first temporary file written, the first index file
// replaced. A watcher is told of each as the run passes it, so that a test
// can make a signal land exactly there; the program itself has none.
enum class RunMoment { kArchiveRead, kTemporaryWritten, kFileReplaced };
using MomentWatcher = std::function<void(RunMoment)>;

}  // namespace bigindex
