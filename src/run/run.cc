/*
 * Checks that a data folder and each of its index files can be replaced, then reads the folder,
 * writes and swaps in the new index files, and records what was done. StartRun shows an empty bar
 * and calls Rigenera, which hands ReadDataFolder two callbacks: one that checks the targets and
 * sets the bar's length once the archives are known, and one that advances the bar, tells the
 * watcher and honours a stop after each archive. Warnings for cut-short archives and from
 * ReplaceFiles go through one lambda that both shows and records them. Once the files are
 * replaced, stop requests are no longer watched and later failures become warnings.
 */
#include "run/run.h"

#include <chrono>
#include <string>

#include "base/error.h"
#include "catalogue/catalogue.h"
#include "language/language.h"
#include "platform/stop_requests.h"
#include "run/exit_status.h"
#include "run/folder_reading.h"
#include "run/replace_files.h"
#include "run/stop_points.h"
#include "run/virtual_store.h"

namespace bigindex {
namespace {

// Missing and writable targets pass; every other state throws its own error naming the file, so
// the run fails before anything is written.
void CheckTarget(FileSystem& files, const std::filesystem::path& target) {
  const MessageFields named = {.file = DisplayPath(target)};
  switch (files.InspectTarget(target)) {
    case TargetState::kMissing:
    case TargetState::kWritable:
      return;
    case TargetState::kReadOnly:
      throw Error(ReadOnlyTargetCode(), named);
    case TargetState::kInUse:
      throw Error(MessageCode::index_file_in_use, named);
    case TargetState::kNotAFile:
      throw Error(MessageCode::index_file_not_a_file, named);
    case TargetState::kImmutable:
      throw Error(MessageCode::index_file_immutable, named);
    case TargetState::kNotOwned:
      throw Error(MessageCode::index_file_of_another_user, named);
    case TargetState::kDenied:
      throw Error(MessageCode::index_file_denied, named);
  }
}

// Only a writable folder passes; each refusal throws an error naming the folder.
void CheckFolderWritable(FileSystem& files, const std::filesystem::path& folder) {
  const MessageFields named = {.folder = DisplayPath(folder)};
  switch (files.InspectFolder(folder)) {
    case FolderAccess::kWritable:
      return;
    case FolderAccess::kDenied:
      throw Error(MessageCode::folder_denied, named);
    case FolderAccess::kReadOnlyDisk:
      throw Error(MessageCode::folder_on_read_only_disk, named);
    case FolderAccess::kImmutable:
      throw Error(MessageCode::folder_immutable, named);
  }
}

// The summary's record of the archives read and the files written.
void RecordFiles(const FolderReading& reading, const ArchiveCatalogue& catalogue,
                 RunSummary& summary) {
  // The summary's entry total is the sum of each archive's catalogue count, in the order the
  // archives were found.
  for (const ArchiveFile& archive : reading.found.archives) {
    summary.archives.push_back(
        {reading.found.names.ArchiveName(archive.slot), catalogue.EntryCount[archive.slot]});
    summary.entries += catalogue.EntryCount[archive.slot];
  }
  for (const IndexImage& image : reading.rebuild.images)
    summary.index_files.push_back({DisplayPath(image.path.filename()), image.bytes.size()});
}

}  // namespace

// The folder is checked first, then each archive's .bh file, then fifa.fat; the first that cannot
// be replaced throws.
void CheckReplaceable(FileSystem& files, const std::filesystem::path& folder,
                      const FoundArchives& found) {
  CheckFolderWritable(files, folder);
  for (const ArchiveFile& archive : found.archives)
    CheckTarget(files, found.names.Bh(archive.slot));
  CheckTarget(files, found.names.Fat());
}

void Rigenera(FileSystem& files, const std::filesystem::path& folder, ArchiveCatalogue& catalogue,
              Progress& progress, const std::optional<std::filesystem::path>& virtual_store,
              RunSummary& summary, const MomentWatcher& watch) {
  // Steady, unlike the time of day, across midnight and clock changes.
  const auto start = std::chrono::steady_clock::now();
  // A warning's box waits for the player, which is no part of the run.
  std::chrono::steady_clock::duration shown{};
  // The time a warning's box stays open is added to shown and later taken off the elapsed time.
  const auto warn = [&](Message warning) {
    const auto box = std::chrono::steady_clock::now();
    progress.ShowWarning(warning);
    shown += std::chrono::steady_clock::now() - box;
    summary.warnings.push_back(std::move(warning));
  };
  // The count starts at 1 so the bar has a total before the archives are known; the opened
  // callback resets it, e.g. three archives give 4 steps.
  int steps = 1;  // each archive, and fifa.fat
  int steps_taken = 0;
  const auto advance = [&] {
    progress.SetProgress(++steps_taken, steps);
    progress.ProcessEvents();
  };
  const FolderReading reading = ReadDataFolder(files, folder, catalogue,
                                               {.opened =
                                                    [&](const FoundArchives& found) {
                                                      CheckReplaceable(files, folder, found);
                                                      steps = int(found.archives.size()) + 1;
                                                    },
                                                .archive_read =
                                                    [&](int) {
                                                      advance();
                                                      // steps_taken is 1 only after the first archive, so
                                                      // the watcher hears kArchiveRead once.
                                                      if (steps_taken == 1 && watch)
                                                        watch(RunMoment::kArchiveRead);
                                                      // A stop requested here throws out of
                                                      // ReadDataFolder, before any file is written.
                                                      StopIfRequested();
                                                    }});
  for (const CutShortArchive& cut : reading.rebuild.cut_short) {
    Message warning = cut.what;
    warning.fields.archive = DisplayPath(reading.found.names.Archive(cut.slot));
    warn(std::move(warning));
  }
  ClearLeftovers(files, reading.found.names);
  for (Message& warning : ReplaceFiles(files, *reading.hold, reading.rebuild.images, watch))
    warn(std::move(warning));
  // The set is complete: a request to stop from now on ends the process at
  // once, as it would without a run, and one made during the renames has
  // waited for them.
  EndWatchingStopRequests();
  // A stop asked for during the renames is reported as a warning, since every file is already new.
  if (StopRequested()) {
    warn({MessageCode::stopped_after_the_renames, {}});
  }
  // The last step, e.g. 4 of 4 with three archives, is taken only after the renames.
  advance();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start - shown;
  summary.folder = DisplayPath(folder);
  RecordFiles(reading, catalogue, summary);
  summary.seconds = elapsed.count();
  // The set is complete, so a failure from here on undoes nothing: it is a
  // warning of a run that succeeded.
  try {
    // The set is already replaced, so an Error from the VirtualStore check is kept as a warning.
    summary.virtual_store_copies = ShadowWarning(files, virtual_store);
  } catch (const Error& error) {
    warn(BecauseOf(MessageCode::failed_after_the_renames, error.message()));
  }
  progress.ShowCompletion(summary);
}

RunOutcome StartRun(FileSystem& files, const std::filesystem::path& folder, Progress& progress,
                    const std::optional<std::filesystem::path>& virtual_store,
                    const MomentWatcher& watch) {
  RunOutcome outcome;
  // The second lambda receives a failure's message, shows it and keeps it in the outcome.
  outcome.status = StatusOf(
      [&] {
        ArchiveCatalogue catalogue;
        progress.SetProgress(0, 1);
        progress.Show();
        Rigenera(files, folder, catalogue, progress, virtual_store, outcome.summary, watch);
        return kSuccess;
      },
      [&](const Message& failure) {
        progress.ShowError(failure);
        outcome.failure = failure;
      });
  return outcome;
}

}  // namespace bigindex
