#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "catalogue/catalogue.h"
#include "platform/file_system.h"
#include "run/data_folder.h"
#include "run/index_images.h"
#include "run/stop_points.h"

namespace bigindex {

// One reading of a data folder, as the run, --check and --list all do it:
// the folder held and its archives opened, then each archive read.
struct FolderReading {
  std::unique_ptr<FolderHold> hold;  // no other run changes the folder meanwhile
  FoundArchives found;
  Rebuild rebuild;  // empty until the archives are read
};

// Holds folder as asked (a reader's shared hold unless told otherwise),
// tells watch that it is held, and opens its archives, reading none and
// changing nothing. Throws Error when the folder cannot be held or an
// archive cannot be opened.
FolderReading OpenDataFolder(FileSystem& files, const std::filesystem::path& folder,
                             const HoldRequest& hold = {}, const MomentWatcher& watch = {});

// Empties catalogue, reads each archive of reading into it and builds the
// index images, changing nothing; archive_read is told of each archive's
// slot once it is read. Throws Error when an archive is broken or changed.
void ReadArchives(
    FolderReading& reading, ArchiveCatalogue& catalogue,
    const std::function<void(int slot)>& archive_read = [](int) {});

}  // namespace bigindex
