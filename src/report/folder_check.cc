#include "report/folder_check.h"

#include <algorithm>
#include <optional>

#include "run/data_folder.h"
#include "run/folder_reading.h"
#include "run/virtual_store.h"

namespace bigindex {
namespace {

// A file's first bytes, no more than were asked for, and its whole length.
struct FileStart {
  std::vector<uint8_t> bytes;
  uint64_t size = 0;
};

FileStart ReadStart(FileSystem& files, const std::filesystem::path& path, size_t limit) {
  const std::unique_ptr<RandomAccessFile> file = files.OpenForRead(path);
  FileStart start{std::vector<uint8_t>(size_t(std::min<uint64_t>(file->Size(), limit))),
                  file->Size()};
  file->ReadAt(0, start.bytes);
  return start;
}

IndexFileReport Compare(FileSystem& files, const std::filesystem::path& path,
                        const IndexImage& image) {
  IndexFileReport report{DisplayPath(path.filename()), IndexState::kUpToDate, std::nullopt};
  switch (files.Examine(path)) {
    case PathKind::kFile:
      break;
    case PathKind::kMissing:
    case PathKind::kDanglingLink:
      report.state = IndexState::kMissing;
      return report;
    case PathKind::kFolder:
    case PathKind::kOther:
      report.state = IndexState::kNotAFile;
      return report;
  }
  const FileStart start = ReadStart(files, path, image.bytes.size());
  report.difference = DescribeDifference(image.kind, image.bytes, start.bytes, start.size);
  if (report.difference) report.state = IndexState::kStale;
  return report;
}

void Count(FolderCheck& check, const IndexFileReport& report) {
  check.up_to_date = check.up_to_date && report.state == IndexState::kUpToDate;
}

std::vector<int> LoneBhSlots(FileSystem& files, const FoundArchives& found) {
  std::vector<int> slots;
  const FolderNames& names = found.names;
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    const bool has_archive = std::ranges::any_of(
        found.archives, [&](const ArchiveFile& archive) { return archive.slot == slot; });
    if (!has_archive && names.bh_files[slot].listed &&
        files.Examine(names.Bh(slot)) == PathKind::kFile)
      slots.push_back(slot);
  }
  return slots;
}

// A copy of an index file is compared with the image it shadows; a copy of an
// archive is only named, since the game would read it whole.
void CheckShadows(FileSystem& files, const std::filesystem::path& store,
                  const std::vector<IndexImage>& images, FolderCheck& check) {
  for (const std::filesystem::path& shadow : ShadowFiles(files, store)) {
    ShadowCopy& copy = check.shadows.emplace_back(ShadowCopy{DisplayPath(shadow), std::nullopt});
    // The copy bears the usual name; the folder's file may be FIFA.FAT.
    const auto image = std::ranges::find(
        images, LowerCase(DisplayPath(shadow.filename())),
        [](const IndexImage& i) { return LowerCase(DisplayPath(i.path.filename())); });
    if (image == images.end()) continue;
    copy.comparison = Compare(files, shadow, *image);
    Count(check, *copy.comparison);
  }
}

}  // namespace

FolderCheck CheckFolder(FileSystem& files, const std::filesystem::path& folder,
                        const std::optional<std::filesystem::path>& virtual_store,
                        const MomentWatcher& watch) {
  ArchiveCatalogue catalogue;
  // Held, so that a run cannot replace the files half way through the check.
  FolderReading reading = OpenDataFolder(files, folder, {}, watch);
  ReadArchives(reading, catalogue);
  FolderCheck check;
  check.names = reading.found.names;
  for (const IndexImage& image : reading.rebuild.images)
    Count(check, check.index_files.emplace_back(Compare(files, image.path, image)));
  check.cut_short = reading.rebuild.cut_short;
  check.folder_slots = reading.found.folder_slots;
  check.lone_bh_slots = LoneBhSlots(files, reading.found);
  check.clashes = FindNameClashes(catalogue);
  check.leftovers = FindLeftovers(files, check.names);
  if (virtual_store) CheckShadows(files, *virtual_store, reading.rebuild.images, check);
  return check;
}

}  // namespace bigindex
