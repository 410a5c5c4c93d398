#include "app/data_folder.h"

#include "app/replace_files.h"
#include "archive/big_reader.h"
#include "base/error.h"
#include "catalogue/catalogue.h"
#include "index/fat_writer.h"

namespace bigindex {
namespace {

// Else a mistyped folder would pass for one without archives.
void RequireFolder(FileSystem& files, const std::filesystem::path& folder) {
  const MessageFields named = {.folder = DisplayPath(folder)};
  switch (files.Examine(folder)) {
    case PathKind::kFolder:
      return;
    case PathKind::kMissing:
    case PathKind::kDanglingLink:
      throw Error(MessageCode::no_such_folder, named);
    case PathKind::kFile:
      // An archive dropped on the program comes as its folder.
      throw Error(MessageCode::folder_is_a_file, named);
    case PathKind::kOther:
      throw Error(MessageCode::not_a_folder, named);
  }
}

// What stands at an archive's name: a file, nothing, or a folder (which the
// game cannot use either); throws for whatever else stands there.
PathKind ExamineArchive(FileSystem& files, const std::filesystem::path& archive) {
  const PathKind kind = files.Examine(archive);
  if (kind == PathKind::kDanglingLink)
    throw Error(MessageCode::archive_link_dangling, {.archive = DisplayPath(archive)});
  if (kind == PathKind::kOther)
    throw Error(MessageCode::archive_not_a_file, {.archive = DisplayPath(archive)});
  return kind;
}

// Before any directory is read: a folder whose table would pass its limit
// must fail at once, not after gigabytes of directories.
void CheckEntryTotal(const std::vector<ArchiveFile>& archives) {
  int64_t total = 0;
  for (const ArchiveFile& archive : archives) total += DeclaredEntryCount(*archive.file);
  CheckFatLength(total);
}

std::string BhTemporaryName(int slot) { return TemporaryPath(BhName(slot)).string(); }

}  // namespace

std::vector<bool> ListedSlots(FileSystem& files, const std::filesystem::path& folder,
                              std::string (*name)(int slot)) {
  std::vector<std::filesystem::path> names;
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) names.emplace_back(name(slot));
  std::vector<bool> listed = files.Listed(folder, names);
  listed.insert(listed.begin(), kFirstSlot, false);
  return listed;
}

std::filesystem::path ArchivePath(const std::filesystem::path& folder, int slot) {
  return folder / ArchiveName(slot);
}

std::filesystem::path BhPath(const std::filesystem::path& folder, int slot) {
  return folder / BhName(slot);
}

std::filesystem::path FatPath(const std::filesystem::path& folder) { return folder / "fifa.fat"; }

std::unique_ptr<FolderHold> HoldDataFolder(FileSystem& files, const std::filesystem::path& folder) {
  RequireFolder(files, folder);
  std::unique_ptr<FolderHold> hold = files.HoldFolder(folder);
  if (!hold) throw Error(MessageCode::folder_held_by_another_run, {.folder = DisplayPath(folder)});
  return hold;
}

FoundArchives OpenArchives(FileSystem& files, const std::filesystem::path& folder) {
  FoundArchives found;
  const std::vector<bool> listed = ListedSlots(files, folder, ArchiveName);
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    if (!listed[slot]) continue;
    const std::filesystem::path archive = ArchivePath(folder, slot);
    const PathKind kind = ExamineArchive(files, archive);
    if (kind == PathKind::kFile) found.archives.push_back({slot, files.OpenForRead(archive)});
    if (kind == PathKind::kFolder) found.folder_slots.push_back(slot);
  }
  if (found.archives.empty() && files.Examine(FatPath(folder)) == PathKind::kMissing) {
    throw Error(MessageCode::not_a_data_folder, {.folder = DisplayPath(folder)});
  }
  CheckEntryTotal(found.archives);
  return found;
}

void RemoveLeftoverTemporaries(FileSystem& files, const std::filesystem::path& folder) {
  const std::vector<bool> listed = ListedSlots(files, folder, BhTemporaryName);
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    if (listed[slot]) files.Remove(folder / BhTemporaryName(slot));
  }
  files.Remove(TemporaryPath(FatPath(folder)));
}

}  // namespace bigindex
