/*
 * Holds the data folder before its archives are listed and opened, so no other run changes them in
 * between; ReadArchives then reads what OpenDataFolder opened.
 */
#include "run/folder_reading.h"

namespace bigindex {

FolderReading OpenDataFolder(FileSystem& files, const std::filesystem::path& folder,
                             const HoldRequest& hold, const MomentWatcher& watch) {
  FolderReading reading;
  reading.hold = HoldDataFolder(files, folder, hold);
  if (watch) watch(RunMoment::kFolderHeld);
  reading.found = OpenArchives(files, folder);
  return reading;
}

void ReadArchives(FolderReading& reading, ArchiveCatalogue& catalogue,
                  const std::function<void(int slot)>& archive_read) {
  // Emptied first, so a second reading starts from nothing.
  InitCatalogue(catalogue);
  reading.rebuild = BuildImages(reading.found, catalogue, archive_read);
}

}  // namespace bigindex
