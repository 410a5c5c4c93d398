#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace bigindex {

enum class IndexKind { kBh, kFat };

// Where a file on disk first departs from the image that a run would write in
// its place.
struct IndexDifference {
  size_t byte = 0;    // the first byte that differs or that one file lacks
  std::string field;  // the field that holds it; empty when the file is too long
  // The whole finding, such as "stale at byte 20: the size of entry 1
  // differs (300 on disk, 301 expected)".
  std::string text;
};

// The difference, named in the file's own terms; nothing when the two are the
// same. on_disk holds the file's first bytes and disk_size its whole
// length, so that a huge file is never read whole.
// REQUIRES: on_disk.size() == min(disk_size, expected.size()).
std::optional<IndexDifference> DescribeDifference(IndexKind kind, std::span<const uint8_t> expected,
                                                  std::span<const uint8_t> on_disk,
                                                  uint64_t disk_size);

}  // namespace bigindex
