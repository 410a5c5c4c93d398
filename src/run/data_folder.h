#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "catalogue/slot_names.h"
#include "platform/file_system.h"
#include "run/journal.h"

namespace bigindex {

// The game's data folder: where its archives and index files stand, which
// archives are there, and the hold that keeps other runs out of it.

// The paths of one data folder's files under their usual names.
std::filesystem::path ArchivePath(const std::filesystem::path& folder, int slot);
std::filesystem::path BhPath(const std::filesystem::path& folder, int slot);
std::filesystem::path FatPath(const std::filesystem::path& folder);

// A file of the data folder, by the name it bears there.
struct FolderFile {
  std::filesystem::path name;  // as spelled on disk, or the usual name
  bool listed = false;         // whether the folder's listing holds it
};

// The archives and index files of one data folder as it spells them. Windows
// and Wine find a file whatever the case of its name, so on a disk that tells
// case apart ZDATA_02.BIG is slot 2's archive and FIFA.FAT the table: each is
// read, replaced and named under the spelling it has on disk. A file not
// listed has its usual name. A listed one is still to be examined.
struct FolderNames {
  std::filesystem::path folder;
  std::vector<FolderFile> archives;  // by slot; slot 0 is never listed
  std::vector<FolderFile> bh_files;  // by slot
  FolderFile fat;
  // What stands at the usual names of a run's temporary files and kept
  // copies, as listed: a stopped run's, if its journal says so, else the
  // user's.
  std::vector<std::filesystem::path> temporaries;
  std::vector<std::filesystem::path> kept_copies;

  std::filesystem::path Archive(int slot) const { return folder / archives[slot].name; }
  std::filesystem::path Bh(int slot) const { return folder / bh_files[slot].name; }
  std::filesystem::path Fat() const { return folder / fat.name; }
  // The archive's file name, as messages, --list and the JSON give it.
  std::string ArchiveName(int slot) const;
};

// ASCII letters in lower case: the names of the folder's files are ASCII.
std::string LowerCase(std::string name);

// Lists folder once and finds its files' names, and what stands at the
// usual names of a run's own files beside them. Throws Error, before anything
// changes, when two of its entries differ only in case and name one slot's
// archive, one index file or fifa.fat: which of them the game opens is not
// for bigindex to guess.
FolderNames FindFolderNames(FileSystem& files, const std::filesystem::path& folder);

// Whether folder holds an archive (a file, or whatever else but a folder
// stands at an archive's name): a game's data folder, as a command without
// FOLDER and the folder dialog take one. A stray fifa.fat does not make one,
// or a Downloads folder beside it would be "rebuilt".
bool IsDataFolder(FileSystem& files, const std::filesystem::path& folder);

// The failure of a folder that is not a game's data folder; it names the
// first of its subfolders (by name) that is one, where there is one: a
// player who chose the game's folder rather than its data folder learns
// which one to take.
Error NotADataFolder(FileSystem& files, const std::filesystem::path& folder);

// How long a run waits for --check and --list to let go of its folder.
inline constexpr std::chrono::milliseconds kReaderPatience = std::chrono::seconds(10);

// How a command holds its data folder: --check and --list shared, a run
// alone, waiting up to patience for the readers it finds there and telling
// waiting() once when it starts to.
struct HoldRequest {
  HoldKind kind = HoldKind::kShared;
  std::chrono::milliseconds patience = kReaderPatience;
  std::function<void()> waiting = [] {};
};

// Holds the folder as asked; throws Error when it is no folder, when another
// run holds it, and, for a run, when readers still hold it after the wait. A
// reader never waits for a run, which may take a minute on a cold disk: it
// fails at once, and its caller chooses when to ask again.
std::unique_ptr<FolderHold> HoldDataFolder(FileSystem& files, const std::filesystem::path& folder,
                                           const HoldRequest& request = {});

// A present archive, opened by the first pass and read by the second.
struct ArchiveFile {
  int slot = 0;
  std::unique_ptr<RandomAccessFile> file;
};

// What stands at the archives' names: the archives, opened, in slot order,
// and the slots where a folder stands instead (skipped, as the game cannot
// use them either).
struct FoundArchives {
  FolderNames names;
  std::vector<ArchiveFile> archives;
  std::vector<int> folder_slots;
};

// Opens every archive of folder. Throws Error, changing nothing, when folder
// holds neither an archive nor fifa.fat, or when something
// stands at an archive's name that cannot be read (a dangling link, a FIFO,
// a device, a file that cannot be opened), or when the archives together
// hold more entries than fifa.fat can index.
FoundArchives OpenArchives(FileSystem& files, const std::filesystem::path& folder);

// What stands at the names that a run gives the files it makes beside the
// index files: those a stopped run's journal names and that are still as it
// left them, and whatever else bears such a name, which is the user's.
struct LeftoverFindings {
  std::vector<Leftover> runs;
  std::vector<std::filesystem::path> users;  // file names, as spelled on disk
};

LeftoverFindings FindLeftovers(FileSystem& files, const FolderNames& names);

// Clears what a stopped run left behind, as its journal names it, and then
// the journal: removes its temporary files, and each kept copy of an old
// index file, or puts the copy back where its file is missing, under the
// name the folder gives that file. A user's file is never touched.
// REQUIRES: the folder is held, and was so when names were listed, so that
// none of them is another run's.
void ClearLeftovers(FileSystem& files, const FolderNames& names);

}  // namespace bigindex
