#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/name_clashes.h"
#include "index/index_check.h"
#include "platform/file_system.h"
#include "run/index_images.h"
#include "run/stop_points.h"

namespace bigindex {

enum class IndexState { kUpToDate, kMissing, kNotAFile, kStale };

struct IndexFileReport {
  std::string file;  // its name, such as zdata_03.bh
  IndexState state = IndexState::kUpToDate;
  std::optional<IndexDifference> difference;  // for a stale file
};

// A copy of one of the folder's files where the game may read it instead:
// a copy of an index file is compared with the image it shadows.
struct ShadowCopy {
  std::string path;                           // as the user reads it
  std::optional<IndexFileReport> comparison;  // none for a copy of an archive
};

// What a check found: the index files of the present archives in slot order,
// then fifa.fat; and the notes by kind (check_report.h writes them).
struct FolderCheck {
  FolderNames names;       // the folder's files as it spells them
  bool up_to_date = true;  // no index file stale or missing; notes do not count
  std::vector<IndexFileReport> index_files;
  std::vector<CutShortArchive> cut_short;
  std::vector<int> folder_slots;   // folders standing at archives' names
  std::vector<int> lone_bh_slots;  // the .bh files without their archive
  std::vector<ShadowCopy> shadows;
  NameClashes clashes;
  LeftoverFindings leftovers;  // a stopped run's, as its journal names them, and the user's
};

// Reads the archives of folder exactly as a run does and compares each index
// image with the file on disk, holding the folder shared with other readers
// (watch is told once it is held). Writes nothing, but for the folder's lock
// file where it is missing. Throws Error on the failures
// that would end a run before it changes anything, except that an index file
// that a run may not replace is still read and compared. Copies of the
// folder's files in virtual_store get notes; a copy of an index file that
// differs from its image counts as stale, since the game may read it.
FolderCheck CheckFolder(FileSystem& files, const std::filesystem::path& folder,
                        const std::optional<std::filesystem::path>& virtual_store = std::nullopt,
                        const MomentWatcher& watch = {});

}  // namespace bigindex
