#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/slot_names.h"
#include "platform/error.h"
#include "platform/file_system.h"

namespace bigindex {

// The game's data folder: where its archives and index files stand, which
// archives are there, and the hold that keeps other runs out of it.

// The paths of one data folder's files.
std::filesystem::path ArchivePath(const std::filesystem::path& folder, int slot);
std::filesystem::path BhPath(const std::filesystem::path& folder, int slot);
std::filesystem::path FatPath(const std::filesystem::path& folder);

// Which slots' files folder may hold, name(slot) naming each slot's file,
// indexed by slot (slot 0 never listed), from one listing: a slot whose file
// is not listed has nothing to look at; a listed one is still to be examined.
std::vector<bool> ListedSlots(FileSystem& files, const std::filesystem::path& folder,
                              std::string (*name)(int slot));

// Whether folder holds an archive (a file, or whatever else but a folder
// stands at an archive's name) or fifa.fat: a game's data folder, which
// OpenArchives would not refuse as holding none of them.
bool IsDataFolder(FileSystem& files, const std::filesystem::path& folder);

// The failure of a folder that is not a game's data folder.
Error NotADataFolder(const std::filesystem::path& folder);

// Holds the folder for this run; throws Error when it is no folder or when
// another run holds it.
std::unique_ptr<FolderHold> HoldDataFolder(FileSystem& files, const std::filesystem::path& folder);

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

// Removes the temporary files that a run killed before its renames left
// behind. REQUIRES: the folder is held, so that none of them is another run's.
void RemoveLeftoverTemporaries(FileSystem& files, const std::filesystem::path& folder);

}  // namespace bigindex
