#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace bigindex {

enum class IndexKind { kBh, kFat };

// The fields of the index files: a .bh file's header and entries, and
// fifa.fat's header, name rows, count, records and end marker.
enum class IndexFieldKind {
  kBinfMark,
  kFileLength,
  kEntryCount,
  kEntryOffset,
  kEntrySize,
  kFixedHeader,
  kNameRow,
  kFieldAfterNames,
  kTotalEntryCount,
  kEndMarker,
  kRecordNameHash,
  kRecordEntryNumber,
  kRecordCompressionFlag,
  kRecordArchiveNumber,
  kRecordSize,
};

// One field of an index file, as data.
struct IndexField {
  IndexFieldKind kind = IndexFieldKind::kFixedHeader;
  size_t start = 0;   // its first byte
  size_t number = 0;  // a .bh entry's or a fifa.fat record's, from 1
  int slot = 0;       // the archive of a name row or of a record
  size_t entry = 0;   // a record's entry in its archive, from 1
};

// How a file on disk departs from its image.
enum class Departure {
  kDiffers,    // a byte of the field differs
  kEndsEarly,  // the file ends before or inside the field
  kTooLong,    // the file goes on after the image's end
};

// Where a file on disk first departs from the image that a run would write in
// its place.
struct IndexDifference {
  size_t byte = 0;  // the first byte that differs or that one file lacks
  Departure departure = Departure::kDiffers;
  std::optional<IndexField> field{};  // the field that holds it; none when the file is too long
  // A number field's value on disk and in the image, when the file holds it whole.
  std::optional<uint32_t> on_disk{};
  std::optional<uint32_t> expected{};
  uint64_t bytes = 0;  // how many bytes the file lacks, or has too many
};

// The field's name, such as "the size of entry 1".
std::string FieldName(const IndexField& field);

// The whole finding, such as "stale at byte 20: the size of entry 1 differs
// (300 on disk, 301 expected)".
std::string DifferenceText(const IndexDifference& difference);

// The difference, named in the file's own terms; nothing when the two are the
// same. on_disk holds the file's first bytes and disk_size its whole
// length, so that a huge file is never read whole.
// REQUIRES: on_disk.size() == min(disk_size, expected.size()).
std::optional<IndexDifference> DescribeDifference(IndexKind kind, std::span<const uint8_t> expected,
                                                  std::span<const uint8_t> on_disk,
                                                  uint64_t disk_size);

}  // namespace bigindex
