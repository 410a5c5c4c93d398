#include "run/folder_reading.h"

namespace bigindex {

std::function<void()> HeldStep(const MomentWatcher& watch) {
  return [watch] {
    if (watch) watch(RunMoment::kFolderHeld);
  };
}

FolderReading ReadDataFolder(FileSystem& files, const std::filesystem::path& folder,
                             ArchiveCatalogue& catalogue, const ReadingSteps& steps) {
  InitCatalogue(catalogue);
  FolderReading reading;
  reading.hold = HoldDataFolder(files, folder, steps.hold);
  steps.held();
  reading.found = OpenArchives(files, folder);
  steps.opened(reading.found);
  reading.rebuild = BuildImages(reading.found, catalogue, steps.archive_read);
  return reading;
}

}  // namespace bigindex
