#include "app/run.h"

#include <chrono>
#include <string>

#include "app/run_arithmetic.h"
#include "archive/big_reader.h"
#include "index/bh_writer.h"
#include "index/fat_writer.h"
#include "platform/error.h"
#include "platform/system.h"

namespace bigindex {
namespace {

// "01" to "98".
std::string BigNumber(int slot) {
  return std::string{char('0' + slot / 10), char('0' + slot % 10)};
}

void CheckReplaceable(FileSystem& files, const std::filesystem::path& target) {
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
  }
}

// Temporary files that a run killed before its renames left behind.
void RemoveLeftoverTemporaries(FileSystem& files, const std::filesystem::path& folder) {
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot)
    files.Remove(TemporaryPath(BhPath(folder, slot)));
  files.Remove(TemporaryPath(FatPath(folder)));
}

}  // namespace

std::filesystem::path ArchivePath(const std::filesystem::path& folder, int slot) {
  return folder / ("zdata_" + BigNumber(slot) + ".big");
}

std::filesystem::path BhPath(const std::filesystem::path& folder, int slot) {
  return folder / ("zdata_" + BigNumber(slot) + ".bh");
}

std::filesystem::path FatPath(const std::filesystem::path& folder) { return folder / "fifa.fat"; }

std::string ArchiveName(int slot) { return ArchivePath({}, slot).string(); }

std::vector<int> PresentSlots(FileSystem& files, const std::filesystem::path& folder) {
  // Else a mistyped folder would pass for one without archives.
  if (files.InspectTarget(folder) == TargetState::kMissing) {
    throw Error("Cannot use " + DisplayPath(folder) + ": there is no such folder.");
  }
  std::vector<int> slots;
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    if (files.IsFile(ArchivePath(folder, slot))) slots.push_back(slot);
  }
  return slots;
}

std::vector<int> FindArchives(FileSystem& files, const std::filesystem::path& folder) {
  const std::vector<int> slots = PresentSlots(files, folder);
  for (const int slot : slots) CheckReplaceable(files, BhPath(folder, slot));
  CheckReplaceable(files, FatPath(folder));
  return slots;
}

std::vector<IndexImage> BuildImages(FileSystem& files, const std::filesystem::path& folder,
                                    const std::vector<int>& slots, ArchiveCatalogue& catalogue,
                                    const std::function<void(int slot)>& step) {
  std::vector<IndexImage> images;
  for (const int slot : slots) {
    const std::filesystem::path archive = ArchivePath(folder, slot);
    if (!files.IsFile(archive)) continue;
    ReadBig(*files.OpenForRead(archive), DisplayPath(archive), catalogue, slot);
    images.push_back({BhPath(folder, slot), WriteBh(catalogue, slot)});
    step(slot);
  }
  images.push_back({FatPath(folder), WriteFat(catalogue)});
  return images;
}

void Rigenera(FileSystem& files, const std::filesystem::path& folder, ArchiveCatalogue& catalogue,
              Progress& progress) {
  // Steady, unlike the time of day, across midnight and clock changes.
  const auto start = std::chrono::steady_clock::now();
  const std::vector<int> slots = FindArchives(files, folder);
  const int32_t step = ProgressStep(progress.TrackWidth(), int(slots.size()));
  int32_t steps_taken = 0;
  const auto advance = [&] {
    ++steps_taken;
    progress.SetFillWidth(float(steps_taken * step));
    progress.ProcessEvents();
  };
  const std::vector<IndexImage> images =
      BuildImages(files, folder, slots, catalogue, [&](int) { advance(); });
  RemoveLeftoverTemporaries(files, folder);
  ReplaceFiles(files, folder, images);
  advance();
  const std::chrono::duration<float> elapsed = std::chrono::steady_clock::now() - start;
  progress.ShowCompletion(CompletionMessage(elapsed.count(), DecimalSeparator()));
}

int Form_Load(FileSystem& files, const std::filesystem::path& folder, Progress& progress) {
  try {
    ArchiveCatalogue catalogue;
    InitCatalogue(catalogue);
    progress.SetFillWidth(0);
    progress.Show();
    Rigenera(files, folder, catalogue, progress);
    return 0;
  } catch (const Error& error) {
    progress.ShowError(error.what());
    return 2;
  }
}

}  // namespace bigindex
