#include "run/data_folder.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <thread>
#include <utility>

#include "archive/big_reader.h"
#include "base/error.h"
#include "catalogue/catalogue.h"
#include "index/fat_writer.h"
#include "run/replace_files.h"
#include "run/stop_points.h"

namespace bigindex {
namespace {

// The folder's own refusal names it as the folder.
PathKind ExamineFolder(FileSystem& files, const std::filesystem::path& folder) {
  try {
    return files.Examine(folder);
  } catch (const Error& error) {
    Message named = error.message();
    named.fields.file.clear();
    named.fields.folder = DisplayPath(folder);
    throw Error(std::move(named));
  }
}

// Else a mistyped folder would pass for one without archives.
void RequireFolder(FileSystem& files, const std::filesystem::path& folder) {
  const MessageFields named = {.folder = DisplayPath(folder)};
  switch (ExamineFolder(files, folder)) {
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

// The one spelling of a file, or its usual name when it is not listed.
FolderFile OneSpelling(const std::filesystem::path& folder,
                       std::vector<std::filesystem::path> spellings,
                       const std::filesystem::path& usual) {
  if (spellings.empty()) return {usual, false};
  if (spellings.size() > 1) {
    std::sort(spellings.begin(), spellings.end());
    std::vector<std::string> names;
    for (const std::filesystem::path& spelling : spellings) names.push_back(DisplayPath(spelling));
    throw Error(MessageCode::names_differ_only_in_case,
                {.folder = DisplayPath(folder), .files = std::move(names)});
  }
  return {spellings[0], true};
}

// The names of what a killed run may have left beside the index files.
std::vector<std::filesystem::path> LeftoverNames(
    std::filesystem::path (*beside)(const std::filesystem::path&)) {
  std::vector<std::filesystem::path> names;
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) names.push_back(beside(BhName(slot)));
  names.push_back(beside("fifa.fat"));
  return names;
}

// The index file that target names, case aside, if it names one.
const FolderFile* IndexFileNamed(const FolderNames& names, const std::filesystem::path& target) {
  const std::string wanted = LowerCase(target.string());
  if (wanted == LowerCase(names.fat.name.string())) return &names.fat;
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    if (wanted == LowerCase(names.bh_files[slot].name.string())) return &names.bh_files[slot];
  }
  return nullptr;
}

// How often a run waiting for readers tries the folder again.
constexpr std::chrono::milliseconds kHoldRetryInterval{20};

// Whether the folder's holders, which exclude a run, are readers alone: a
// reader's hold is then granted, and let go of at once.
bool OnlyReadersHold(FileSystem& files, const std::filesystem::path& folder) {
  return files.HoldFolder(folder, HoldKind::kShared) != nullptr;
}

// Whether path is a folder that holds an archive; false where it cannot be
// looked at, since this is a refusal's hint, never its cause.
bool IsDataSubfolder(FileSystem& files, const std::filesystem::path& path) {
  try {
    return files.Examine(path) == PathKind::kFolder && IsDataFolder(files, path);
  } catch (const Error&) {
    return false;
  }
}

std::optional<std::filesystem::path> SubfolderWithArchives(FileSystem& files,
                                                           const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> entries = files.Entries(folder);
  std::sort(entries.begin(), entries.end());
  for (const std::filesystem::path& entry : entries)
    if (IsDataSubfolder(files, folder / entry)) return entry;
  return std::nullopt;
}

}  // namespace

std::string LowerCase(std::string name) {
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

bool IsDataFolder(FileSystem& files, const std::filesystem::path& folder) {
  const FolderNames names = FindFolderNames(files, folder);
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    if (!names.archives[slot].listed) continue;
    const PathKind kind = files.Examine(names.Archive(slot));
    if (kind != PathKind::kMissing && kind != PathKind::kFolder) return true;
  }
  return false;
}

Error NotADataFolder(FileSystem& files, const std::filesystem::path& folder) {
  if (const std::optional<std::filesystem::path> inner = SubfolderWithArchives(files, folder))
    return Error(MessageCode::archives_in_subfolder,
                 {.folder = DisplayPath(folder), .name = DisplayPath(*inner)});
  return Error(MessageCode::not_a_data_folder, {.folder = DisplayPath(folder)});
}

std::filesystem::path ArchivePath(const std::filesystem::path& folder, int slot) {
  return folder / ArchiveName(slot);
}

std::filesystem::path BhPath(const std::filesystem::path& folder, int slot) {
  return folder / BhName(slot);
}

std::filesystem::path FatPath(const std::filesystem::path& folder) { return folder / "fifa.fat"; }

std::string FolderNames::ArchiveName(int slot) const { return DisplayPath(archives[slot].name); }

FolderNames FindFolderNames(FileSystem& files, const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> usual;
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    usual.emplace_back(bigindex::ArchiveName(slot));
    usual.emplace_back(BhName(slot));
  }
  usual.emplace_back("fifa.fat");
  const std::vector<std::filesystem::path> temporaries = LeftoverNames(TemporaryPath);
  const std::vector<std::filesystem::path> kept_copies = LeftoverNames(KeptPath);
  std::vector<std::filesystem::path> asked = usual;
  asked.insert(asked.end(), temporaries.begin(), temporaries.end());
  asked.insert(asked.end(), kept_copies.begin(), kept_copies.end());
  std::vector<std::vector<std::filesystem::path>> spellings = files.Spellings(folder, asked);
  FolderNames names{folder, {FolderFile{}}, {FolderFile{}}, {}, {}, {}};
  for (size_t i = 0; i + 1 < usual.size(); i += 2) {
    names.archives.push_back(OneSpelling(folder, std::move(spellings[i]), usual[i]));
    names.bh_files.push_back(OneSpelling(folder, std::move(spellings[i + 1]), usual[i + 1]));
  }
  names.fat = OneSpelling(folder, std::move(spellings[usual.size() - 1]), usual.back());
  for (size_t i = usual.size(); i < spellings.size(); ++i) {
    auto& leftovers = i < usual.size() + temporaries.size() ? names.temporaries : names.kept_copies;
    leftovers.insert(leftovers.end(), spellings[i].begin(), spellings[i].end());
  }
  return names;
}

std::unique_ptr<FolderHold> HoldDataFolder(FileSystem& files, const std::filesystem::path& folder,
                                           const HoldRequest& request) {
  RequireFolder(files, folder);
  const auto give_up = std::chrono::steady_clock::now() + request.patience;
  bool told = false;
  for (;;) {
    if (std::unique_ptr<FolderHold> hold = files.HoldFolder(folder, request.kind)) return hold;
    const bool waits = request.kind == HoldKind::kExclusive && OnlyReadersHold(files, folder);
    if (waits && !std::exchange(told, true)) request.waiting();
    if (!waits || std::chrono::steady_clock::now() >= give_up)
      throw Error(MessageCode::folder_held_by_another_run, {.folder = DisplayPath(folder)});
    StopIfRequested();  // Ctrl-C ends the wait at once
    std::this_thread::sleep_for(kHoldRetryInterval);
  }
}

FoundArchives OpenArchives(FileSystem& files, const std::filesystem::path& folder) {
  FoundArchives found{FindFolderNames(files, folder), {}, {}};
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    if (!found.names.archives[slot].listed) continue;
    const std::filesystem::path archive = found.names.Archive(slot);
    const PathKind kind = ExamineArchive(files, archive);
    if (kind == PathKind::kFile) found.archives.push_back({slot, files.OpenForRead(archive)});
    if (kind == PathKind::kFolder) found.folder_slots.push_back(slot);
  }
  if (found.archives.empty() && files.Examine(found.names.Fat()) == PathKind::kMissing) {
    throw NotADataFolder(files, folder);
  }
  CheckEntryTotal(found.archives);
  return found;
}

LeftoverFindings FindLeftovers(FileSystem& files, const FolderNames& names) {
  LeftoverFindings found;
  std::vector<std::filesystem::path> candidates = names.temporaries;
  candidates.insert(candidates.end(), names.kept_copies.begin(), names.kept_copies.end());
  for (Leftover& leftover : ReadJournal(files, names.folder)) {
    if (IsRunsOwn(files, names.folder, leftover)) {
      found.runs.push_back(std::move(leftover));
    } else if (files.Examine(names.folder / leftover.name) != PathKind::kMissing) {
      candidates.push_back(leftover.name);
    }
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  for (const std::filesystem::path& name : candidates) {
    const bool runs = std::ranges::any_of(
        found.runs, [&](const Leftover& leftover) { return leftover.name == name; });
    if (!runs) found.users.push_back(name);
  }
  return found;
}

void ClearLeftovers(FileSystem& files, const FolderNames& names) {
  for (const Leftover& leftover : FindLeftovers(files, names).runs) {
    const std::filesystem::path path = names.folder / leftover.name;
    const FolderFile* index = IndexFileNamed(names, leftover.target);
    // Its file under the folder's own spelling, never the copy's.
    if (leftover.kind == Leftover::Kind::kKeptCopy && index && !index->listed) {
      files.Rename(path, names.folder / index->name);
    } else {
      files.RemoveLeftover(path);
    }
  }
  RemoveJournal(files, names.folder);
}

}  // namespace bigindex
