#include "app/run.h"

#include <chrono>
#include <string>

#include "app/run_arithmetic.h"
#include "app/virtual_store.h"
#include "archive/big_reader.h"
#include "archive/cut_short.h"
#include "catalogue/catalogue.h"
#include "index/bh_writer.h"
#include "index/fat_writer.h"
#include "platform/error.h"
#include "platform/system.h"

namespace bigindex {
namespace {

// Where the entry count of an archive stands, and the least a directory of
// count entries takes: each record is two numbers and a name's zero byte.
constexpr uint64_t kCountPosition = 8;
constexpr uint64_t kLeastArchiveBytes = 12;
constexpr uint64_t kLeastRecordBytes = 9;
constexpr uint64_t kDirectoryPosition = 16;

// Else a mistyped folder would pass for one without archives.
void RequireFolder(FileSystem& files, const std::filesystem::path& folder) {
  const std::string name = DisplayPath(folder);
  switch (files.Examine(folder)) {
    case PathKind::kFolder:
      return;
    case PathKind::kMissing:
    case PathKind::kDanglingLink:
      throw Error("Cannot use " + name + ": there is no such folder.");
    case PathKind::kFile:
      // An archive dropped on the program comes as its folder.
      throw Error("Cannot use " + name +
                  ": it is a file, not a folder; give the data folder that holds the archives, "
                  "or put bigindex in that folder and double-click it.");
    case PathKind::kOther:
      throw Error("Cannot use " + name + ": it is not a folder.");
  }
}

// What stands at an archive's name: a file, nothing, or a folder (which the
// game cannot use either); throws for whatever else stands there.
PathKind ExamineArchive(FileSystem& files, const std::filesystem::path& archive) {
  const PathKind kind = files.Examine(archive);
  if (kind == PathKind::kDanglingLink) {
    throw Error("Cannot read " + DisplayPath(archive) +
                ": it is a link to a file that is not there (on a drive that is not "
                "plugged in, perhaps).");
  }
  if (kind == PathKind::kOther) {
    throw Error("Cannot read " + DisplayPath(archive) +
                ": it is not a regular file but a FIFO, a device or a socket.");
  }
  return kind;
}

// The entry count that the archive's header declares, when the directory
// reader would accept it; a count it would refuse is reported by the reader.
int64_t DeclaredCount(const RandomAccessFile& file) {
  if (file.Size() < kLeastArchiveBytes) return 0;
  Bytes4 count_bytes{};
  file.ReadAt(kCountPosition, count_bytes);
  const std::optional<int32_t> count = DecodeBigEndian(count_bytes);
  if (!count || kDirectoryPosition + kLeastRecordBytes * uint64_t(*count) > file.Size()) return 0;
  return *count;
}

// Before any directory is read: a folder whose table would pass its limit
// must fail at once, not after gigabytes of directories.
void CheckEntryTotal(const std::vector<ArchiveFile>& archives) {
  int64_t total = 0;
  for (const ArchiveFile& archive : archives) total += DeclaredCount(*archive.file);
  CheckFatLength(total);
}

void CheckTarget(FileSystem& files, const std::filesystem::path& target) {
  const std::string name = DisplayPath(target);
  switch (files.InspectTarget(target)) {
    case TargetState::kMissing:
    case TargetState::kWritable:
      return;
    case TargetState::kReadOnly:
      throw Error(
          name +
          " is read-only, so it cannot be replaced; clear its read-only mark and run again.");
    case TargetState::kInUse:
      throw Error(name +
                  " is in use by another program (the game, perhaps); close it and run again.");
    case TargetState::kNotAFile:
      throw Error(name + " is not a file, so it cannot be replaced by an index file.");
    case TargetState::kImmutable:
      throw Error(name +
                  " is marked immutable or append-only, so it cannot be replaced; clear the "
                  "mark (chattr -i -a) and run again.");
    case TargetState::kNotOwned:
      throw Error(name +
                  " belongs to another user, and its folder lets only a file's owner replace "
                  "it; run bigindex as that user, or have them remove the file.");
    case TargetState::kDenied:
      throw Error(name +
                  " may not be replaced: its permissions deny it; give your account full "
                  "control of the file and run again.");
  }
}

void CheckFolderWritable(FileSystem& files, const std::filesystem::path& folder) {
  const std::string name = DisplayPath(folder);
  switch (files.InspectFolder(folder)) {
    case FolderAccess::kWritable:
      return;
    case FolderAccess::kDenied:
      throw Error("Cannot write in " + name +
                  ": this user may not create files there; run bigindex as a user who may, "
                  "or give your account write access to the folder.");
    case FolderAccess::kReadOnlyDisk:
      throw Error("Cannot write in " + name +
                  ": it lies on a read-only file system; mount it for writing, or copy the "
                  "game's folder where it can be written.");
    case FolderAccess::kImmutable:
      throw Error("Cannot write in " + name +
                  ": the folder is marked immutable or append-only; clear the mark "
                  "(chattr -i -a) and run again.");
  }
}

// Temporary files that a run killed before its renames left behind. Only a
// run that holds the folder calls this, so none of them is another run's.
void RemoveLeftoverTemporaries(FileSystem& files, const std::filesystem::path& folder) {
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot)
    files.Remove(TemporaryPath(BhPath(folder, slot)));
  files.Remove(TemporaryPath(FatPath(folder)));
}

}  // namespace

std::filesystem::path ArchivePath(const std::filesystem::path& folder, int slot) {
  return folder / ArchiveName(slot);
}

std::filesystem::path BhPath(const std::filesystem::path& folder, int slot) {
  return folder / BhName(slot);
}

std::filesystem::path FatPath(const std::filesystem::path& folder) { return folder / "fifa.fat"; }

FoundArchives OpenArchives(FileSystem& files, const std::filesystem::path& folder) {
  FoundArchives found;
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    const std::filesystem::path archive = ArchivePath(folder, slot);
    const PathKind kind = ExamineArchive(files, archive);
    if (kind == PathKind::kFile) found.archives.push_back({slot, files.OpenForRead(archive)});
    if (kind == PathKind::kFolder) found.folder_slots.push_back(slot);
  }
  if (found.archives.empty() && files.Examine(FatPath(folder)) == PathKind::kMissing) {
    throw Error(DisplayPath(folder) + " holds none of the archives zdata_01.big to zdata_98.big; " +
                "is it the game's data folder?");
  }
  CheckEntryTotal(found.archives);
  return found;
}

void CheckReplaceable(FileSystem& files, const std::filesystem::path& folder,
                      const FoundArchives& found) {
  CheckFolderWritable(files, folder);
  for (const ArchiveFile& archive : found.archives)
    CheckTarget(files, BhPath(folder, archive.slot));
  CheckTarget(files, FatPath(folder));
}

Rebuild BuildImages(const std::filesystem::path& folder, const FoundArchives& found,
                    ArchiveCatalogue& catalogue, const std::function<void(int slot)>& step) {
  Rebuild rebuild;
  for (const ArchiveFile& archive : found.archives) {
    const std::string name = DisplayPath(ArchivePath(folder, archive.slot));
    ReadBig(*archive.file, name, catalogue, archive.slot);
    // A mod manager may still be copying it: an index of a moving file is
    // wrong for the file that stays.
    if (!archive.file->Unchanged()) {
      throw Error(name +
                  " changed while it was being read; run again when nothing is writing to it.");
    }
    if (auto cut = DescribeCutShort(catalogue, archive.slot, archive.file->Size()))
      rebuild.cut_short.push_back({archive.slot, std::move(*cut)});
    rebuild.images.push_back({BhPath(folder, archive.slot), WriteBh(catalogue, archive.slot)});
    step(archive.slot);
  }
  rebuild.images.push_back({FatPath(folder), WriteFat(catalogue)});
  return rebuild;
}

std::unique_ptr<FolderHold> HoldDataFolder(FileSystem& files, const std::filesystem::path& folder) {
  RequireFolder(files, folder);
  std::unique_ptr<FolderHold> hold = files.HoldFolder(folder);
  if (!hold) {
    throw Error("Another run of bigindex is using " + DisplayPath(folder) +
                "; wait until it has finished and run again.");
  }
  return hold;
}

void Rigenera(FileSystem& files, const std::filesystem::path& folder, ArchiveCatalogue& catalogue,
              Progress& progress, const std::optional<std::filesystem::path>& virtual_store) {
  // Steady, unlike the time of day, across midnight and clock changes.
  const auto start = std::chrono::steady_clock::now();
  const std::unique_ptr<FolderHold> hold = HoldDataFolder(files, folder);
  const FoundArchives found = OpenArchives(files, folder);
  CheckReplaceable(files, folder, found);
  const int32_t step = ProgressStep(progress.TrackWidth(), int(found.archives.size()));
  int32_t steps_taken = 0;
  const auto advance = [&] {
    ++steps_taken;
    progress.SetFillWidth(float(steps_taken * step));
    progress.ProcessEvents();
  };
  const Rebuild rebuild = BuildImages(folder, found, catalogue, [&](int) { advance(); });
  for (const CutShortArchive& cut : rebuild.cut_short)
    progress.ShowWarning(DisplayPath(ArchivePath(folder, cut.slot)) + " " + cut.what + ".");
  RemoveLeftoverTemporaries(files, folder);
  if (const auto unflushed = ReplaceFiles(files, *hold, rebuild.images)) {
    progress.ShowWarning(*unflushed +
                         " Every index file is new and complete, but a power cut now could "
                         "undo some of the replacements.");
  }
  advance();
  const std::chrono::duration<float> elapsed = std::chrono::steady_clock::now() - start;
  progress.ShowCompletion(CompletionMessage(elapsed.count(), DecimalSeparator()) +
                          ShadowWarning(files, virtual_store));
}

int Form_Load(FileSystem& files, const std::filesystem::path& folder, Progress& progress,
              const std::optional<std::filesystem::path>& virtual_store) {
  try {
    ArchiveCatalogue catalogue;
    InitCatalogue(catalogue);
    progress.SetFillWidth(0);
    progress.Show();
    Rigenera(files, folder, catalogue, progress, virtual_store);
    return 0;
  } catch (const Error& error) {
    progress.ShowError(error.what());
    return 2;
  }
}

}  // namespace bigindex
