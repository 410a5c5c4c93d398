#include "app/index_check.h"

#include <algorithm>

#include "app/run.h"
#include "catalogue/catalogue.h"
#include "index/index_layout.h"

namespace bigindex {
namespace {

enum class Number { kNone, kLittleEndian, kBigEndian };

// One field of an index file: its bytes [start, start + length), what it is,
// and how its value reads when it is a number worth showing.
struct Field {
  size_t start;
  size_t length;
  std::string name;
  Number number = Number::kNone;
};

constexpr size_t kFatNamesEnd = kFatNamesStart + kSlotCount * kFatRowBytes;

Field BhField(size_t at) {
  if (at < 4) return {0, 4, "the BINF mark"};
  if (at < 8) return {4, 4, "the file length at byte 4", Number::kLittleEndian};
  if (at < 12) return {8, 4, "the entry count", Number::kBigEndian};
  if (at < kBhHeaderBytes) return {12, 4, "the file length at byte 12", Number::kBigEndian};
  const size_t index = (at - kBhHeaderBytes) / kBhEntryBytes;
  const size_t start = kBhHeaderBytes + kBhEntryBytes * index;
  const std::string entry = "entry " + std::to_string(index + 1);
  if (at < start + 4) return {start, 4, "the offset of " + entry, Number::kBigEndian};
  return {start + 4, 4, "the size of " + entry, Number::kBigEndian};
}

// A record named by the entry it stands for, which the expected image holds:
// the entry's 0-based index in its low three bytes, the slot in the fourth.
Field FatRecordField(std::span<const uint8_t> expected, size_t at, uint8_t changed_bits) {
  const size_t index = (at - kFatRecordsStart) / kFatRecordBytes;
  const size_t start = kFatRecordsStart + kFatRecordBytes * index;
  const auto place = expected.subspan(start + 4, 4);
  const uint32_t entry = uint32_t(place[0] | place[1] << 8 | place[2] << 16) + 1;
  const std::string record = "record " + std::to_string(index + 1) + " (" +
                             ArchiveName(place[3] & ~kFatCompressedBit) + ", entry " +
                             std::to_string(entry) + ")";
  const size_t offset = at - start;
  if (offset < 4) return {start, 4, "the name hash of " + record};
  if (offset < 7) return {start + 4, 3, "the entry number of " + record};
  if (offset == 7) {
    const bool flag_only = changed_bits == kFatCompressedBit;
    return {start + 7, 1,
            (flag_only ? "the compression flag of " : "the archive number of ") + record};
  }
  return {start + 8, 4, "the size of " + record, Number::kLittleEndian};
}

Field FatField(std::span<const uint8_t> expected, size_t at, uint8_t changed_bits) {
  if (at < kFatNamesStart) return {0, kFatNamesStart, "the fixed header"};
  if (at < kFatNamesEnd) {
    const size_t row = (at - kFatNamesStart) / kFatRowBytes;
    return {kFatNamesStart + kFatRowBytes * row, kFatRowBytes,
            "the name row of " + ArchiveName(int(row))};
  }
  if (at < kFatCountStart)
    return {kFatNamesEnd, kFatCountStart - kFatNamesEnd, "the fixed field after the names"};
  if (at < kFatRecordsStart)
    return {kFatCountStart, 4, "the total entry count", Number::kLittleEndian};
  const size_t end_marker = expected.size() - kFatEndMarkerBytes;
  if (at >= end_marker) return {end_marker, kFatEndMarkerBytes, "the end marker"};
  return FatRecordField(expected, at, changed_bits);
}

// changed_bits: the bits in which the byte at differs, 0 when it is missing.
Field FieldAt(IndexKind kind, std::span<const uint8_t> expected, size_t at, uint8_t changed_bits) {
  return kind == IndexKind::kBh ? BhField(at) : FatField(expected, at, changed_bits);
}

uint32_t NumberIn(std::span<const uint8_t> bytes, const Field& field) {
  const std::span<const uint8_t, 4> four = bytes.subspan(field.start).first<4>();
  if (field.number == Number::kBigEndian) return BigEndian32(four);
  return uint32_t(four[0] | four[1] << 8 | four[2] << 16) | uint32_t(four[3]) << 24;
}

std::string Mismatch(const Field& field, std::span<const uint8_t> expected,
                     std::span<const uint8_t> on_disk) {
  std::string text = field.name + " differs";
  if (field.number != Number::kNone && field.start + field.length <= on_disk.size()) {
    text += " (" + std::to_string(NumberIn(on_disk, field)) + " on disk, " +
            std::to_string(NumberIn(expected, field)) + " expected)";
  }
  return text;
}

IndexDifference Stale(size_t at, std::string field, const std::string& what) {
  return {at, std::move(field), "stale at byte " + std::to_string(at) + ": " + what};
}

}  // namespace

std::optional<IndexDifference> DescribeDifference(IndexKind kind, std::span<const uint8_t> expected,
                                                  std::span<const uint8_t> on_disk,
                                                  uint64_t disk_size) {
  const auto [disk_byte, image_byte] =
      std::mismatch(on_disk.begin(), on_disk.end(), expected.begin(), expected.end());
  const size_t at = size_t(disk_byte - on_disk.begin());
  if (disk_byte != on_disk.end()) {
    const uint8_t changed_bits = *disk_byte ^ *image_byte;
    const Field field = FieldAt(kind, expected, at, changed_bits);
    return Stale(at, field.name, Mismatch(field, expected, on_disk));
  }
  if (disk_size < expected.size()) {
    const Field field = FieldAt(kind, expected, at, 0);
    return Stale(at, field.name,
                 "the file ends " + std::to_string(expected.size() - disk_size) + " bytes early, " +
                     (at == field.start ? "before " : "inside ") + field.name);
  }
  if (disk_size > expected.size()) {
    return Stale(at, "",
                 "the file is " + std::to_string(disk_size - expected.size()) + " bytes too long");
  }
  return std::nullopt;
}

}  // namespace bigindex
