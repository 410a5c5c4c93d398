#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/messages.h"
#include "index/index_check.h"
#include "platform/file_system.h"

namespace bigindex {

// An index file's path and the exact bytes it is to hold.
struct IndexImage {
  std::filesystem::path path;
  std::vector<uint8_t> bytes;
  IndexKind kind = IndexKind::kBh;
};

// The name of the temporary file that stands beside target while it is written.
std::filesystem::path TemporaryPath(const std::filesystem::path& target);

// Replaces every target with its image, each file atomically: all images go
// to temporary files in the folder first, flushed to the disk; only then is
// each renamed over its target, and the held folder flushed. A failure before
// the renames leaves the folder as it was; one during them leaves every file
// either old or new. No temporary file outlives the call.
//
// A folder that cannot be flushed once every file is replaced does not undo
// the run: each file is complete and new, so its error comes back instead of
// being thrown.
std::optional<Message> ReplaceFiles(FileSystem& files, FolderHold& folder,
                                    const std::vector<IndexImage>& images);

}  // namespace bigindex
