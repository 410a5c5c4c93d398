#include "run/run.h"

#include <chrono>
#include <string>

#include "base/error.h"
#include "catalogue/catalogue.h"
#include "language/language.h"
#include "platform/stop_requests.h"
#include "platform/terminal_lines.h"
#include "run/exit_status.h"
#include "run/folder_reading.h"
#include "run/replace_files.h"
#include "run/stop_points.h"
#include "run/virtual_store.h"

namespace bigindex {
namespace {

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

// A run that finds --check or --list reading its folder says why it seems
// to stand still.
void TellWaiting(const std::filesystem::path& folder) {
  PrintLine(stderr, Localized(TextCode::waiting_for_readers, {.folder = DisplayPath(folder)}));
}

// The summary's record of the archives read and the files written.
void RecordFiles(const FolderReading& reading, const ArchiveCatalogue& catalogue,
                 RunSummary& summary) {
  for (const ArchiveFile& archive : reading.found.archives) {
    summary.archives.push_back(
        {reading.found.names.ArchiveName(archive.slot), catalogue.EntryCount[archive.slot]});
    summary.entries += catalogue.EntryCount[archive.slot];
  }
  for (const IndexImage& image : reading.rebuild.images)
    summary.index_files.push_back({DisplayPath(image.path.filename()), image.bytes.size()});
}

// Throws Error, changing nothing, unless the folder lets this process write
// in it and every index file of the archives, and fifa.fat, may be replaced.
void CheckReplaceable(FileSystem& files, const std::filesystem::path& folder,
                      const FoundArchives& found) {
  CheckFolderWritable(files, folder);
  for (const ArchiveFile& archive : found.archives)
    CheckTarget(files, found.names.Bh(archive.slot));
  CheckTarget(files, found.names.Fat());
}

// The regeneration of the index files of the place's folder.
void Regenerate(FileSystem& files, const RunPlace& place, Progress& progress, RunSummary& summary,
                const MomentWatcher& watch) {
  // Steady, unlike the time of day, across midnight and clock changes.
  const auto start = std::chrono::steady_clock::now();
  // A warning's box waits for the player, which is no part of the run.
  std::chrono::steady_clock::duration shown{};
  const auto warn = [&](Message warning) {
    const auto box = std::chrono::steady_clock::now();
    progress.ShowWarning(warning);
    shown += std::chrono::steady_clock::now() - box;
    summary.warnings.push_back(std::move(warning));
  };
  ArchiveCatalogue catalogue;
  FolderReading reading = OpenDataFolder(
      files, place.folder,
      {.kind = HoldKind::kExclusive, .waiting = [&] { TellWaiting(place.folder); }}, watch);
  CheckReplaceable(files, place.folder, reading.found);
  const int steps = int(reading.found.archives.size()) + 1;  // each archive, and fifa.fat
  int steps_taken = 0;
  const auto advance = [&] {
    progress.SetProgress(++steps_taken, steps);
    progress.ProcessEvents();
  };
  ReadArchives(reading, catalogue, [&](int) {
    advance();
    if (steps_taken == 1 && watch) watch(RunMoment::kArchiveRead);
    StopIfRequested();
  });
  for (const CutShortArchive& cut : reading.rebuild.cut_short) {
    Message warning = cut.what;
    warning.fields.archive = DisplayPath(reading.found.names.Archive(cut.slot));
    warn(std::move(warning));
  }
  for (const int slot : reading.found.folder_slots) {
    warn({MessageCode::folder_at_archive_name,
          {.archive = DisplayPath(reading.found.names.Archive(slot))}});
  }
  ClearLeftovers(files, reading.found.names);
  for (Message& warning : ReplaceFiles(files, *reading.hold, reading.rebuild.images, watch))
    warn(std::move(warning));
  // The set is complete: a request to stop from now on ends the process at
  // once, as it would without a run, and one made during the renames has
  // waited for them.
  EndWatchingStopRequests();
  if (StopRequested()) {
    warn({MessageCode::stopped_after_the_renames, {}});
  }
  advance();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start - shown;
  RecordFiles(reading, catalogue, summary);
  summary.seconds = elapsed.count();
  // The set is complete, so a failure from here on undoes nothing: it is a
  // warning of a run that succeeded.
  try {
    summary.virtual_store_copies = ShadowWarning(files, place.virtual_store);
  } catch (const Error& error) {
    warn({MessageCode::failed_after_the_renames, {}, {error.message()}});
  }
  progress.ShowCompletion(summary);
}

}  // namespace

RunOutcome StartRun(FileSystem& files, const FindRunPlace& find_place, Progress& progress,
                    const MomentWatcher& watch) {
  RunOutcome outcome;
  outcome.status = StatusOf(
      [&] {
        const std::optional<RunPlace> place = find_place();
        if (!place) return kFailure;
        outcome.summary.folder = DisplayPath(place->folder);
        progress.SetProgress(0, 1);
        progress.Show();
        Regenerate(files, *place, progress, outcome.summary, watch);
        return kSuccess;
      },
      [&](const Message& failure) {
        progress.ShowError(failure);
        outcome.failure = failure;
      });
  return outcome;
}

}  // namespace bigindex
