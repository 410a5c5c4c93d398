#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "base/messages.h"
#include "catalogue/catalogue.h"
#include "display/progress.h"
#include "platform/file_system.h"
#include "run/data_folder.h"
#include "run/run_outcome.h"
#include "run/stop_points.h"

namespace bigindex {

// Where a run works: the data folder, and the folder where Windows keeps
// copies of its files, if any.
struct RunPlace {
  std::filesystem::path folder;
  std::optional<std::filesystem::path> virtual_store{};
};

// Finds the run's place before anything is shown; nothing when the player
// chose none. Throws Error when there is none.
using FindRunPlace = std::function<std::optional<RunPlace>()>;

// The whole run: its place found, the display shown with an empty bar, the
// folder read and its index files replaced, shown on progress and recorded
// in the outcome's summary (its warnings as they are shown). A failure, with
// the folder as it was, is shown on progress and gives kFailure; so does a
// place the player did not choose, silently. watch is told of the run's
// moments as it passes them.
RunOutcome StartRun(FileSystem& files, const FindRunPlace& find_place, Progress& progress,
                    const MomentWatcher& watch = {});

}  // namespace bigindex
