#include "app/folder_check.h"

#include <algorithm>
#include <optional>

#include "app/name_notes.h"
#include "app/run.h"
#include "platform/error.h"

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

std::string FileName(const std::filesystem::path& path) { return DisplayPath(path.filename()); }

IndexFileReport Compare(FileSystem& files, const IndexImage& image, IndexKind kind) {
  IndexFileReport report{FileName(image.path), IndexState::kUpToDate, std::nullopt};
  if (!files.IsFile(image.path)) {
    const bool blocked = files.InspectTarget(image.path) == TargetState::kNotAFile;
    report.state = blocked ? IndexState::kNotAFile : IndexState::kMissing;
    return report;
  }
  const FileStart start = ReadStart(files, image.path, image.bytes.size());
  report.difference = DescribeDifference(kind, image.bytes, start.bytes, start.size);
  if (report.difference) report.state = IndexState::kStale;
  return report;
}

std::string Verdict(const IndexFileReport& report) {
  switch (report.state) {
    case IndexState::kUpToDate:
      return "up to date";
    case IndexState::kMissing:
      return "missing";
    case IndexState::kNotAFile:
      return "not a file";
    case IndexState::kStale:
      break;
  }
  return report.difference->text;
}

void AddOrphanNotes(FileSystem& files, const std::filesystem::path& folder,
                    const std::vector<int>& slots, FolderCheck& check) {
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    if (std::ranges::binary_search(slots, slot) || !files.IsFile(BhPath(folder, slot))) continue;
    check.lone_bh_slots.push_back(slot);
    check.lines.push_back("note: " + FileName(BhPath(folder, slot)) + " has no archive " +
                          FileName(ArchivePath(folder, slot)) + " beside it");
  }
}

}  // namespace

FolderCheck CheckFolder(FileSystem& files, const std::filesystem::path& folder) {
  ArchiveCatalogue catalogue;
  InitCatalogue(catalogue);
  const std::vector<int> slots = PresentSlots(files, folder);
  const std::vector<IndexImage> images = BuildImages(files, folder, slots, catalogue, [](int) {});
  FolderCheck check;
  for (const IndexImage& image : images) {
    const IndexKind kind = &image == &images.back() ? IndexKind::kFat : IndexKind::kBh;
    const IndexFileReport& report = check.index_files.emplace_back(Compare(files, image, kind));
    check.up_to_date = check.up_to_date && report.state == IndexState::kUpToDate;
    check.lines.push_back(report.file + ": " + Verdict(report));
  }
  AddOrphanNotes(files, folder, slots, check);
  check.clashes = FindNameClashes(catalogue);
  for (std::string& note : NameNotes(check.clashes)) check.lines.push_back(std::move(note));
  return check;
}

}  // namespace bigindex
