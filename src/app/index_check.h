#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace bigindex {

enum class IndexKind { kBh, kFat };

// Where a file on disk first departs from the image that a run would write
// in its place, named in the file's own terms, such as "stale at byte 20: the
// size of entry 1 differs (300 on disk, 301 expected)"; nothing when the two
// are the same. on_disk holds the file's first bytes and disk_size its whole
// length, so that a huge file is never read whole.
// REQUIRES: on_disk.size() == min(disk_size, expected.size()).
std::optional<std::string> DescribeDifference(IndexKind kind, std::span<const uint8_t> expected,
                                              std::span<const uint8_t> on_disk, uint64_t disk_size);

}  // namespace bigindex
