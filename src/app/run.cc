#include "app/run.h"

#include <chrono>
#include <string>

#include "app/completion_message.h"
#include "app/exit_status.h"
#include "app/index_images.h"
#include "app/replace_files.h"
#include "app/stop_points.h"
#include "app/virtual_store.h"
#include "catalogue/catalogue.h"
#include "platform/error.h"
#include "platform/stop_requests.h"
#include "platform/system.h"

namespace bigindex {
namespace {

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

}  // namespace

void CheckReplaceable(FileSystem& files, const std::filesystem::path& folder,
                      const FoundArchives& found) {
  CheckFolderWritable(files, folder);
  for (const ArchiveFile& archive : found.archives)
    CheckTarget(files, found.names.Bh(archive.slot));
  CheckTarget(files, found.names.Fat());
}

void Rigenera(FileSystem& files, const std::filesystem::path& folder, ArchiveCatalogue& catalogue,
              Progress& progress, const std::optional<std::filesystem::path>& virtual_store) {
  // Steady, unlike the time of day, across midnight and clock changes.
  const auto start = std::chrono::steady_clock::now();
  const std::unique_ptr<FolderHold> hold = HoldDataFolder(files, folder);
  const FoundArchives found = OpenArchives(files, folder);
  CheckReplaceable(files, folder, found);
  const int steps = int(found.archives.size()) + 1;  // and fifa.fat
  int steps_taken = 0;
  const auto advance = [&] {
    progress.SetProgress(++steps_taken, steps);
    progress.ProcessEvents();
  };
  const Rebuild rebuild = BuildImages(found, catalogue, [&](int) {
    advance();
    if (steps_taken == 1) PauseForTest("read");
    StopIfRequested();
  });
  for (const CutShortArchive& cut : rebuild.cut_short)
    progress.ShowWarning(DisplayPath(found.names.Archive(cut.slot)) + " " + cut.what + ".");
  ClearLeftovers(files, folder);
  for (const std::string& warning : ReplaceFiles(files, *hold, rebuild.images))
    progress.ShowWarning(warning);
  // The set is complete: a request to stop from now on ends the process at
  // once, as it would without a run, and one made during the renames has
  // waited for them.
  EndWatchingStopRequests();
  if (StopRequested()) {
    progress.ShowWarning(
        "The run was asked to stop while it replaced the index files, so it finished them first: "
        "every index file is new.");
  }
  advance();
  const std::chrono::duration<float> elapsed = std::chrono::steady_clock::now() - start;
  progress.ShowCompletion(CompletionMessage(elapsed.count(), DecimalSeparator()) +
                          ShadowWarning(files, virtual_store));
}

int Form_Load(FileSystem& files, const std::filesystem::path& folder, Progress& progress,
              const std::optional<std::filesystem::path>& virtual_store) {
  return StatusOf(
      [&] {
        ArchiveCatalogue catalogue;
        InitCatalogue(catalogue);
        progress.SetProgress(0, 1);
        progress.Show();
        Rigenera(files, folder, catalogue, progress, virtual_store);
        return kSuccess;
      },
      [&](const std::string& sentence) { progress.ShowError(sentence); });
}

}  // namespace bigindex
