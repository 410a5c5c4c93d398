#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/messages.h"
#include "catalogue/catalogue.h"
#include "display/progress.h"
#include "platform/file_system.h"
#include "run/data_folder.h"

namespace bigindex {

// Throws Error, changing nothing, unless the folder lets this process write
// in it and every index file of the archives, and fifa.fat, may be replaced.
void CheckReplaceable(FileSystem& files, const std::filesystem::path& folder,
                      const FoundArchives& found);

// What a run did.
struct RunSummary {
  struct Archive {
    std::string name;  // zdata_NN.big
    int32_t entries = 0;
  };
  struct IndexFile {
    std::string name;  // zdata_NN.bh or fifa.fat
    uint64_t bytes = 0;
  };
  std::vector<Archive> archives;       // read, in slot order
  std::vector<IndexFile> index_files;  // written: the .bh files in slot order, fifa.fat last
  int64_t entries = 0;                 // in fifa.fat
  double seconds = 0;                  // from the start of the run to the last file replaced
  std::vector<Message> warnings;       // in the order shown; the VirtualStore's copies last
};

// The whole regeneration of the index files of folder, shown on progress and
// recorded in summary (its warnings as they are shown). Throws Error on any
// failure, with the folder as it was. The completion message names the
// copies of the folder's files in virtual_store, if any.
void Rigenera(FileSystem& files, const std::filesystem::path& folder, ArchiveCatalogue& catalogue,
              Progress& progress, const std::optional<std::filesystem::path>& virtual_store,
              RunSummary& summary);

// How a run ended: the exit status, what it did (up to a failure: the
// warnings shown), and the failure that stopped it.
struct RunOutcome {
  int status = 0;
  RunSummary summary;
  std::optional<Message> failure;
};

// Start-up and run: the display shown with an empty bar, then the run. A
// failure is shown on progress and gives kFailure.
RunOutcome StartRun(FileSystem& files, const std::filesystem::path& folder, Progress& progress,
                    const std::optional<std::filesystem::path>& virtual_store = std::nullopt);

// StartRun's exit status alone.
int Form_Load(FileSystem& files, const std::filesystem::path& folder, Progress& progress,
              const std::optional<std::filesystem::path>& virtual_store = std::nullopt);

}  // namespace bigindex
