#pragma once

#include <filesystem>
#include <functional>
#include <optional>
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

// The slots whose archive is present, in ascending order; throws Error when
// the folder itself is missing. Changes nothing.
std::vector<int> PresentSlots(FileSystem& files, const std::filesystem::path& folder);

// PresentSlots, after checking that the index files of those archives and
// fifa.fat may be replaced. Changes nothing.
std::vector<int> FindArchives(FileSystem& files, const std::filesystem::path& folder);

// Reads every archive of the slots into the catalogue and returns the images
// of their .bh files and of fifa.fat, fifa.fat last. An archive that vanished
// since FindArchives is skipped. Calls step after each archive.
std::vector<IndexImage> BuildImages(FileSystem& files, const std::filesystem::path& folder,
                                    const std::vector<int>& slots, ArchiveCatalogue& catalogue,
                                    const std::function<void()>& step);

// The whole regeneration of the index files of folder, shown on progress.
// Throws Error on any failure, with the folder as it was. The completion
// message names the copies of the folder's files in virtual_store, if any.
void Rigenera(FileSystem& files, const std::filesystem::path& folder, ArchiveCatalogue& catalogue,
              Progress& progress,
              const std::optional<std::filesystem::path>& virtual_store = std::nullopt);

// Start-up and run: an empty catalogue, the display shown with an empty bar,
// then the run. Returns the process's exit status; a failure is shown on
// progress and gives 2.
int Form_Load(FileSystem& files, const std::filesystem::path& folder, Progress& progress,
              const std::optional<std::filesystem::path>& virtual_store = std::nullopt);

}  // namespace bigindex
