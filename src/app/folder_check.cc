#include "app/folder_check.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "app/data_folder.h"
#include "app/index_images.h"
#include "app/name_notes.h"
#include "app/virtual_store.h"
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
  switch (files.Examine(image.path)) {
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

// fifa.fat's image comes last.
IndexKind KindOf(const std::vector<IndexImage>& images, const IndexImage& image) {
  return &image == &images.back() ? IndexKind::kFat : IndexKind::kBh;
}

void AddNote(FolderCheck& check, const std::string& text) {
  check.lines.push_back("note: " + text);
}

void AddNotes(FileSystem& files, const FoundArchives& found, const Rebuild& rebuild,
              FolderCheck& check) {
  const FolderNames& names = found.names;
  check.cut_short = rebuild.cut_short;
  check.folder_slots = found.folder_slots;
  for (const CutShortArchive& cut : rebuild.cut_short)
    AddNote(check, names.ArchiveName(cut.slot) + " " + cut.what);
  for (const int slot : found.folder_slots)
    AddNote(check, names.ArchiveName(slot) + " is a folder, not an archive, so it is skipped");
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    const bool has_archive = std::ranges::any_of(
        found.archives, [&](const ArchiveFile& archive) { return archive.slot == slot; });
    if (has_archive || !names.bh_files[slot].listed ||
        files.Examine(names.Bh(slot)) != PathKind::kFile) {
      continue;
    }
    check.lone_bh_slots.push_back(slot);
    AddNote(check,
            FileName(names.Bh(slot)) + " has no archive " + names.ArchiveName(slot) + " beside it");
  }
}

// ASCII letters in lower case: the index files' names are ASCII.
std::string LowerCase(std::string name) {
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// A copy of an index file is compared with the image it shadows; a copy of an
// archive is only named, since the game would read it whole.
void AddShadowNotes(FileSystem& files, const std::filesystem::path& store,
                    const std::vector<IndexImage>& images, FolderCheck& check) {
  const std::vector<std::filesystem::path> shadows = ShadowFiles(files, store);
  for (const std::filesystem::path& shadow : shadows) {
    std::string state = "a copy of the archive";
    // The copy bears the usual name; the folder's file may be FIFA.FAT.
    const auto image = std::ranges::find(
        images, LowerCase(DisplayPath(shadow.filename())),
        [](const IndexImage& i) { return LowerCase(DisplayPath(i.path.filename())); });
    if (image != images.end()) {
      const IndexFileReport report = Compare(files, {shadow, image->bytes}, KindOf(images, *image));
      check.up_to_date = check.up_to_date && report.state == IndexState::kUpToDate;
      state = Verdict(report);
    }
    check.shadows.emplace_back(DisplayPath(shadow), state);
    check.lines.push_back("note: " + DisplayPath(shadow) + ": " + state);
  }
  if (!shadows.empty()) check.lines.push_back("note: " + ShadowCure());
}

}  // namespace

FolderCheck CheckFolder(FileSystem& files, const std::filesystem::path& folder,
                        const std::optional<std::filesystem::path>& virtual_store) {
  ArchiveCatalogue catalogue;
  InitCatalogue(catalogue);
  // Held, so that a run cannot replace the files half way through the check.
  const std::unique_ptr<FolderHold> hold = HoldDataFolder(files, folder);
  const FoundArchives found = OpenArchives(files, folder);
  const Rebuild rebuild = BuildImages(found, catalogue, [](int) {});
  const std::vector<IndexImage>& images = rebuild.images;
  FolderCheck check;
  check.names = found.names;
  for (const IndexImage& image : images) {
    const IndexFileReport& report =
        check.index_files.emplace_back(Compare(files, image, KindOf(images, image)));
    check.up_to_date = check.up_to_date && report.state == IndexState::kUpToDate;
    check.lines.push_back(report.file + ": " + Verdict(report));
  }
  AddNotes(files, found, rebuild, check);
  check.clashes = FindNameClashes(catalogue);
  for (std::string& note : NameNotes(check.clashes, check.names))
    check.lines.push_back(std::move(note));
  if (virtual_store) AddShadowNotes(files, *virtual_store, images, check);
  return check;
}

}  // namespace bigindex
