#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace bigindex {

// What a check found: one line per index file of the present archives in slot
// order, then fifa.fat's, then a note for each .bh file without its archive.
struct FolderCheck {
  std::vector<std::string> lines;
  bool up_to_date = true;  // no index file stale or missing; notes do not count
};

// Reads the archives of folder exactly as a run does and compares each index
// image with the file on disk. Writes nothing. Throws Error on the failures
// that would end a run before it changes anything, except that an index file
// that a run may not replace is still read and compared. Copies of the
// folder's files in virtual_store get notes; a copy of an index file that
// differs from its image counts as stale, since the game may read it.
FolderCheck CheckFolder(FileSystem& files, const std::filesystem::path& folder,
                        const std::optional<std::filesystem::path>& virtual_store = std::nullopt);

}  // namespace bigindex
