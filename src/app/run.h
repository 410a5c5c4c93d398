#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/progress.h"
#include "app/replace_files.h"
#include "catalogue/catalogue.h"
#include "platform/file_system.h"

namespace bigindex {

// The paths of one data folder's files.
std::filesystem::path ArchivePath(const std::filesystem::path& folder, int slot);
std::filesystem::path BhPath(const std::filesystem::path& folder, int slot);
std::filesystem::path FatPath(const std::filesystem::path& folder);
// The archive's file name alone, such as zdata_07.big.
std::string ArchiveName(int slot);

// The slots whose archive is present, in ascending order; throws Error when
// the folder itself is missing. Changes nothing.
std::vector<int> PresentSlots(FileSystem& files, const std::filesystem::path& folder);

// PresentSlots, after checking that the index files of those archives and
// fifa.fat may be replaced. Changes nothing.
std::vector<int> FindArchives(FileSystem& files, const std::filesystem::path& folder);

// Reads every archive of the slots into the catalogue and returns the images
// of their .bh files and of fifa.fat, fifa.fat last. An archive that vanished
// since FindArchives is skipped. Calls step with each archive's slot once it
// is read.
std::vector<IndexImage> BuildImages(FileSystem& files, const std::filesystem::path& folder,
                                    const std::vector<int>& slots, ArchiveCatalogue& catalogue,
                                    const std::function<void(int slot)>& step);

// The whole regeneration of the index files of folder, shown on progress.
// Throws Error on any failure, with the folder as it was.
void Rigenera(FileSystem& files, const std::filesystem::path& folder, ArchiveCatalogue& catalogue,
              Progress& progress);

// Start-up and run: an empty catalogue, the display shown with an empty bar,
// then the run. Returns the process's exit status; a failure is shown on
// progress and gives 2.
int Form_Load(FileSystem& files, const std::filesystem::path& folder, Progress& progress);

}  // namespace bigindex
