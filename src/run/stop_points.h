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
// replaced; and the moment every command, --check and --list too, holds its
// folder. A watcher is told of each as the command passes it, so that a test
// can make a signal land exactly there, or keep the folder held; the program
// itself has none.
enum class RunMoment { kFolderHeld, kArchiveRead, kTemporaryWritten, kFileReplaced };
using MomentWatcher = std::function<void(RunMoment)>;

}  // namespace bigindex
