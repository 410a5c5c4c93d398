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

// One reading of a data folder, as the run, --check and --list all do it.
struct FolderReading {
  std::unique_ptr<FolderHold> hold;  // no other run changes the folder meanwhile
  FoundArchives found;
  Rebuild rebuild;
};

// How a caller holds the folder, and what it does along the way: once the
// folder is held, once the archives are opened and before any is read, and
// once each is read into the catalogue.
struct ReadingSteps {
  HoldRequest hold{};
  std::function<void()> held = [] {};
  std::function<void(const FoundArchives&)> opened = [](const FoundArchives&) {};
  std::function<void(int slot)> archive_read = [](int) {};
};

// The step that tells watch, when there is one, that the folder is held.
std::function<void()> HeldStep(const MomentWatcher& watch);

// Empties catalogue, holds folder, opens its archives, reads each into the
// catalogue and builds the index images, changing nothing. Throws Error on
// the failures that end a run, before anything changes.
FolderReading ReadDataFolder(FileSystem& files, const std::filesystem::path& folder,
                             ArchiveCatalogue& catalogue, const ReadingSteps& steps = {});

}  // namespace bigindex
