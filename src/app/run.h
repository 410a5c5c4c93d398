#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/progress.h"
#include "app/replace_files.h"
#include "catalogue/catalogue.h"
#include "catalogue/slot_names.h"
#include "platform/file_system.h"

namespace bigindex {

// The paths of one data folder's files.
std::filesystem::path ArchivePath(const std::filesystem::path& folder, int slot);
std::filesystem::path BhPath(const std::filesystem::path& folder, int slot);
std::filesystem::path FatPath(const std::filesystem::path& folder);

// A present archive, opened by the first pass and read by the second.
struct ArchiveFile {
  int slot = 0;
  std::unique_ptr<RandomAccessFile> file;
};

// What stands at the archives' names: the archives, opened, in slot order,
// and the slots where a folder stands instead (skipped, as the game cannot
// use them either).
struct FoundArchives {
  std::vector<ArchiveFile> archives;
  std::vector<int> folder_slots;
};

// Opens every archive of folder. Throws Error, changing nothing, when folder
// holds neither an archive nor fifa.fat, or when something
// stands at an archive's name that cannot be read (a dangling link, a FIFO,
// a device, a file that cannot be opened), or when the archives together
// hold more entries than fifa.fat can index.
FoundArchives OpenArchives(FileSystem& files, const std::filesystem::path& folder);

// Throws Error, changing nothing, unless the folder lets this process write
// in it and every index file of the archives, and fifa.fat, may be replaced.
void CheckReplaceable(FileSystem& files, const std::filesystem::path& folder,
                      const FoundArchives& found);

// An archive that falls short of its own directory; what follows its name.
struct CutShortArchive {
  int slot = 0;
  std::string what;
};

// The images of the index files and the archives cut short.
struct Rebuild {
  std::vector<IndexImage> images;  // the .bh files in slot order, fifa.fat last
  std::vector<CutShortArchive> cut_short;
};

// Reads every archive into the catalogue and builds the images. Throws Error
// when an archive is broken or changed while it was read. Calls step with
// each archive's slot once it is read.
Rebuild BuildImages(const std::filesystem::path& folder, const FoundArchives& found,
                    ArchiveCatalogue& catalogue, const std::function<void(int slot)>& step);

// Holds the folder for this run; throws Error when it is no folder or when
// another run holds it.
std::unique_ptr<FolderHold> HoldDataFolder(FileSystem& files, const std::filesystem::path& folder);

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
