#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/messages.h"
#include "index/index_check.h"
#include "platform/file_system.h"
#include "run/stop_points.h"

namespace bigindex {

// An index file's path and the exact bytes it is to hold.
struct IndexImage {
  std::filesystem::path path;
  std::vector<uint8_t> bytes;
  IndexKind kind = IndexKind::kBh;
};

inline constexpr std::string_view kTemporarySuffix = ".bigindex-tmp";
inline constexpr std::string_view kKeptSuffix = ".bigindex-old";

// The nth name of a file beside target with suffix: fifa.fat.bigindex-tmp,
// then fifa.fat.2.bigindex-tmp, and so on.
std::filesystem::path BesidePath(const std::filesystem::path& target, std::string_view suffix,
                                 int n = 1);

// The usual name of the temporary file that stands beside target while it
// is written.
std::filesystem::path TemporaryPath(const std::filesystem::path& target);

// The usual name of the copy of target's old file, kept while the set is
// replaced.
std::filesystem::path KeptPath(const std::filesystem::path& target);

// Replaces every target with its image, each file atomically: all images go
// to temporary files in the folder first, flushed to the disk, and each old
// file is kept beside itself (a hard link, where the disk has them); only then
// is each temporary renamed over its target, and the held folder flushed.
// Each of those files takes the first of its names that nothing in the
// folder bears, case aside, and is named in the run's journal (journal.h)
// before it is made; the journal goes last. REQUIRES: every target lies in
// one folder, the held one.
//
// A failure or a request to stop before the renames leaves the folder as it
// was. A rename that fails puts the files already replaced back, so the folder
// is as it was again; should that fail too, the error names the files that
// are new and those that are old. A request to stop during the renames waits
// until they are done. No temporary file or kept copy outlives the call.
//
// What goes wrong once every file is replaced (the folder's flush, the
// removal of a kept copy) does not undo the run: each file is complete and
// new, so it comes back as a warning instead of being thrown. watch is told
// of the first temporary file written and of the first file replaced.
std::vector<Message> ReplaceFiles(FileSystem& files, FolderHold& folder,
                                  const std::vector<IndexImage>& images,
                                  const MomentWatcher& watch = {});

}  // namespace bigindex
