#include "index/index_check.h"

#include <algorithm>

#include "base/byte_order.h"
#include "catalogue/catalogue.h"
#include "catalogue/slot_names.h"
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

// A four-byte number of the file at start.
Field NumberField(size_t start, std::string name, Number number) {
  return {start, kIndexNumberBytes, std::move(name), number};
}

std::string LengthAt(size_t start) { return "the file length at byte " + std::to_string(start); }

Field BhField(size_t at) {
  if (at < kBhLittleLengthStart) return {0, kBhMarkBytes, "the BINF mark"};
  if (at < kBhCountStart)
    return NumberField(kBhLittleLengthStart, LengthAt(kBhLittleLengthStart), Number::kLittleEndian);
  if (at < kBhBigLengthStart)
    return NumberField(kBhCountStart, "the entry count", Number::kBigEndian);
  if (at < kBhHeaderBytes)
    return NumberField(kBhBigLengthStart, LengthAt(kBhBigLengthStart), Number::kBigEndian);
  const size_t index = (at - kBhHeaderBytes) / kBhEntryBytes;
  const size_t start = kBhHeaderBytes + kBhEntryBytes * index;
  const std::string entry = "entry " + std::to_string(index + 1);
  if (at < start + kBhSizeInEntry)
    return NumberField(start + kBhOffsetInEntry, "the offset of " + entry, Number::kBigEndian);
  return NumberField(start + kBhSizeInEntry, "the size of " + entry, Number::kBigEndian);
}

// A record named by the entry it stands for, which the expected image holds:
// the entry's 0-based index in its low three bytes, the slot in the fourth.
Field FatRecordField(std::span<const uint8_t> expected, size_t at, uint8_t changed_bits) {
  const size_t index = (at - kFatRecordsStart) / kFatRecordBytes;
  const size_t start = kFatRecordsStart + kFatRecordBytes * index;
  const auto entry_index = expected.subspan(start + kFatEntryInRecord).first<kFatEntryIndexBytes>();
  const uint8_t slot_byte = expected[start + kFatSlotInRecord];
  const std::string record = "record " + std::to_string(index + 1) + " (" +
                             ArchiveName(slot_byte & ~kFatCompressedBit) + ", entry " +
                             std::to_string(LoadLittleEndian24(entry_index) + 1) + ")";
  const size_t offset = at - start;
  if (offset < kFatEntryInRecord)
    return {start + kFatHashInRecord, kIndexNumberBytes, "the name hash of " + record};
  if (offset < kFatSlotInRecord)
    return {start + kFatEntryInRecord, kFatEntryIndexBytes, "the entry number of " + record};
  if (offset == kFatSlotInRecord) {
    const bool flag_only = changed_bits == kFatCompressedBit;
    return {start + kFatSlotInRecord, 1,
            (flag_only ? "the compression flag of " : "the archive number of ") + record};
  }
  return NumberField(start + kFatSizeInRecord, "the size of " + record, Number::kLittleEndian);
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
    return NumberField(kFatCountStart, "the total entry count", Number::kLittleEndian);
  const size_t end_marker = expected.size() - kFatEndMarkerBytes;
  if (at >= end_marker) return {end_marker, kFatEndMarkerBytes, "the end marker"};
  return FatRecordField(expected, at, changed_bits);
}

// changed_bits: the bits in which the byte at differs, 0 when it is missing.
Field FieldAt(IndexKind kind, std::span<const uint8_t> expected, size_t at, uint8_t changed_bits) {
  return kind == IndexKind::kBh ? BhField(at) : FatField(expected, at, changed_bits);
}

uint32_t NumberIn(std::span<const uint8_t> bytes, const Field& field) {
  const auto four = bytes.subspan(field.start).first<kIndexNumberBytes>();
  return field.number == Number::kBigEndian ? LoadBigEndian32(four) : LoadLittleEndian32(four);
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
