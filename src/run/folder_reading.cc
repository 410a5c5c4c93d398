#include "run/folder_reading.h"

namespace bigindex {

FolderReading ReadDataFolder(FileSystem& files, const std::filesystem::path& folder,
                             ArchiveCatalogue& catalogue, const ReadingSteps& steps) {
  InitCatalogue(catalogue);
  FolderReading reading;
  reading.hold = HoldDataFolder(files, folder);
  reading.found = OpenArchives(files, folder);
  steps.opened(reading.found);
  reading.rebuild = BuildImages(reading.found, catalogue, steps.archive_read);
  return reading;
}

}  // namespace bigindex
