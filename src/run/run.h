#pragma once

#include <filesystem>
#include <optional>

#include "base/messages.h"
#include "catalogue/catalogue.h"
#include "display/progress.h"
#include "platform/file_system.h"
#include "run/data_folder.h"
#include "run/run_outcome.h"
#include "run/stop_points.h"

namespace bigindex {

// Throws Error, changing nothing, unless the folder lets this process write
// in it and every index file of the archives, and fifa.fat, may be replaced.
void CheckReplaceable(FileSystem& files, const std::filesystem::path& folder,
                      const FoundArchives& found);

// The whole regeneration of the index files of folder, shown on progress and
// recorded in summary (its warnings as they are shown). Throws Error on any
// failure, with the folder as it was. The completion message names the
// copies of the folder's files in virtual_store, if any. watch is told of
// the run's moments as it passes them.
void Rigenera(FileSystem& files, const std::filesystem::path& folder, ArchiveCatalogue& catalogue,
              Progress& progress, const std::optional<std::filesystem::path>& virtual_store,
              RunSummary& summary, const MomentWatcher& watch);

// Start-up and run: the display shown with an empty bar, then the run. A
// failure is shown on progress and gives kFailure.
RunOutcome StartRun(FileSystem& files, const std::filesystem::path& folder, Progress& progress,
                    const std::optional<std::filesystem::path>& virtual_store = std::nullopt,
                    const MomentWatcher& watch = {});

}  // namespace bigindex
