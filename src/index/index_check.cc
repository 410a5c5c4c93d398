#include "index/index_check.h"

#include <algorithm>

#include "base/byte_order.h"
#include "catalogue/catalogue.h"
#include "catalogue/slot_names.h"
#include "index/index_layout.h"

namespace bigindex {
namespace {

enum class Number { kNone, kLittleEndian, kBigEndian };

// A field with its length, and how its value reads when it is a number worth
// showing.
struct Field {
  IndexField named;
  size_t length;
  Number number = Number::kNone;
};

// A four-byte number of the file at start.
Field NumberField(IndexFieldKind kind, size_t start, Number number, size_t entry_number = 0) {
  return {{.kind = kind, .start = start, .number = entry_number}, kIndexNumberBytes, number};
}

Field BhField(size_t at) {
  if (at < kBhLittleLengthStart) return {{.kind = IndexFieldKind::kBinfMark}, kBhMarkBytes};
  if (at < kBhCountStart)
    return NumberField(IndexFieldKind::kFileLength, kBhLittleLengthStart, Number::kLittleEndian);
  if (at < kBhBigLengthStart)
    return NumberField(IndexFieldKind::kEntryCount, kBhCountStart, Number::kBigEndian);
  if (at < kBhHeaderBytes)
    return NumberField(IndexFieldKind::kFileLength, kBhBigLengthStart, Number::kBigEndian);
  const size_t index = (at - kBhHeaderBytes) / kBhEntryBytes;
  const size_t start = kBhHeaderBytes + kBhEntryBytes * index;
  if (at < start + kBhSizeInEntry) {
    return NumberField(IndexFieldKind::kEntryOffset, start + kBhOffsetInEntry, Number::kBigEndian,
                       index + 1);
  }
  return NumberField(IndexFieldKind::kEntrySize, start + kBhSizeInEntry, Number::kBigEndian,
                     index + 1);
}

// A record named by the entry it stands for, which the expected image holds:
// the entry's 0-based index in its low three bytes, the slot in the fourth.
Field FatRecordField(std::span<const uint8_t> expected, size_t at, uint8_t changed_bits) {
  const size_t index = (at - kFatRecordsStart) / kFatRecordBytes;
  const size_t start = kFatRecordsStart + kFatRecordBytes * index;
  const auto entry_index = expected.subspan(start + kFatEntryInRecord).first<kFatEntryIndexBytes>();
  const IndexField record = {.number = index + 1,
                             .slot = expected[start + kFatSlotInRecord] & ~kFatCompressedBit,
                             .entry = LoadLittleEndian24(entry_index) + size_t(1)};
  const auto part = [&](IndexFieldKind kind, size_t start_in_record) {
    IndexField field = record;
    field.kind = kind;
    field.start = start + start_in_record;
    return field;
  };
  const size_t offset = at - start;
  if (offset < kFatEntryInRecord)
    return {part(IndexFieldKind::kRecordNameHash, kFatHashInRecord), kIndexNumberBytes};
  if (offset < kFatSlotInRecord)
    return {part(IndexFieldKind::kRecordEntryNumber, kFatEntryInRecord), kFatEntryIndexBytes};
  if (offset == kFatSlotInRecord) {
    const bool flag_only = changed_bits == kFatCompressedBit;
    return {part(flag_only ? IndexFieldKind::kRecordCompressionFlag
                           : IndexFieldKind::kRecordArchiveNumber,
                 kFatSlotInRecord),
            1};
  }
  return {part(IndexFieldKind::kRecordSize, kFatSizeInRecord), kIndexNumberBytes,
          Number::kLittleEndian};
}

Field FatField(std::span<const uint8_t> expected, size_t at, uint8_t changed_bits) {
  if (at < kFatNamesStart) return {{.kind = IndexFieldKind::kFixedHeader}, kFatNamesStart};
  if (at < kFatNamesEnd) {
    const size_t row = (at - kFatNamesStart) / kFatRowBytes;
    return {{.kind = IndexFieldKind::kNameRow,
             .start = kFatNamesStart + kFatRowBytes * row,
             .slot = int(row)},
            kFatRowBytes};
  }
  if (at < kFatCountStart) {
    return {{.kind = IndexFieldKind::kFieldAfterNames, .start = kFatNamesEnd},
            kFatCountStart - kFatNamesEnd};
  }
  if (at < kFatRecordsStart)
    return NumberField(IndexFieldKind::kTotalEntryCount, kFatCountStart, Number::kLittleEndian);
  const size_t end_marker = expected.size() - kFatEndMarkerBytes;
  if (at >= end_marker)
    return {{.kind = IndexFieldKind::kEndMarker, .start = end_marker}, kFatEndMarkerBytes};
  return FatRecordField(expected, at, changed_bits);
}

// changed_bits: the bits in which the byte at differs, 0 when it is missing.
Field FieldAt(IndexKind kind, std::span<const uint8_t> expected, size_t at, uint8_t changed_bits) {
  return kind == IndexKind::kBh ? BhField(at) : FatField(expected, at, changed_bits);
}

uint32_t NumberIn(std::span<const uint8_t> bytes, const Field& field) {
  const auto four = bytes.subspan(field.named.start).first<kIndexNumberBytes>();
  return field.number == Number::kBigEndian ? LoadBigEndian32(four) : LoadLittleEndian32(four);
}

// The byte at departs from the image inside field: a difference, with the
// field's values when it is a number that the file holds whole.
IndexDifference Differs(size_t at, const Field& field, std::span<const uint8_t> expected,
                        std::span<const uint8_t> on_disk) {
  IndexDifference difference = {.byte = at, .field = field.named};
  if (field.number != Number::kNone && field.named.start + field.length <= on_disk.size()) {
    difference.on_disk = NumberIn(on_disk, field);
    difference.expected = NumberIn(expected, field);
  }
  return difference;
}

std::string RecordName(const IndexField& field) {
  return "record " + std::to_string(field.number) + " (" + ArchiveName(field.slot) + ", entry " +
         std::to_string(field.entry) + ")";
}

std::string DepartureText(const IndexDifference& difference) {
  switch (difference.departure) {
    case Departure::kDiffers:
      break;
    case Departure::kEndsEarly:
      return "the file ends " + std::to_string(difference.bytes) + " bytes early, " +
             (difference.byte == difference.field->start ? "before " : "inside ") +
             FieldName(*difference.field);
    case Departure::kTooLong:
      return "the file is " + std::to_string(difference.bytes) + " bytes too long";
  }
  std::string text = FieldName(*difference.field) + " differs";
  if (difference.on_disk && difference.expected) {
    text += " (" + std::to_string(*difference.on_disk) + " on disk, " +
            std::to_string(*difference.expected) + " expected)";
  }
  return text;
}

}  // namespace

std::string FieldName(const IndexField& field) {
  switch (field.kind) {
    case IndexFieldKind::kBinfMark:
      return "the BINF mark";
    case IndexFieldKind::kFileLength:
      return "the file length at byte " + std::to_string(field.start);
    case IndexFieldKind::kEntryCount:
      return "the entry count";
    case IndexFieldKind::kEntryOffset:
      return "the offset of entry " + std::to_string(field.number);
    case IndexFieldKind::kEntrySize:
      return "the size of entry " + std::to_string(field.number);
    case IndexFieldKind::kFixedHeader:
      return "the fixed header";
    case IndexFieldKind::kNameRow:
      return "the name row of " + ArchiveName(field.slot);
    case IndexFieldKind::kFieldAfterNames:
      return "the fixed field after the names";
    case IndexFieldKind::kTotalEntryCount:
      return "the total entry count";
    case IndexFieldKind::kEndMarker:
      return "the end marker";
    case IndexFieldKind::kRecordNameHash:
      return "the name hash of " + RecordName(field);
    case IndexFieldKind::kRecordEntryNumber:
      return "the entry number of " + RecordName(field);
    case IndexFieldKind::kRecordCompressionFlag:
      return "the compression flag of " + RecordName(field);
    case IndexFieldKind::kRecordArchiveNumber:
      return "the archive number of " + RecordName(field);
    case IndexFieldKind::kRecordSize:
      break;
  }
  return "the size of " + RecordName(field);
}

std::string DifferenceText(const IndexDifference& difference) {
  return "stale at byte " + std::to_string(difference.byte) + ": " + DepartureText(difference);
}

std::optional<IndexDifference> DescribeDifference(IndexKind kind, std::span<const uint8_t> expected,
                                                  std::span<const uint8_t> on_disk,
                                                  uint64_t disk_size) {
  const auto [disk_byte, image_byte] =
      std::mismatch(on_disk.begin(), on_disk.end(), expected.begin(), expected.end());
  const size_t at = size_t(disk_byte - on_disk.begin());
  if (disk_byte != on_disk.end()) {
    const uint8_t changed_bits = *disk_byte ^ *image_byte;
    return Differs(at, FieldAt(kind, expected, at, changed_bits), expected, on_disk);
  }
  if (disk_size < expected.size()) {
    return IndexDifference{.byte = at,
                           .departure = Departure::kEndsEarly,
                           .field = FieldAt(kind, expected, at, 0).named,
                           .bytes = expected.size() - disk_size};
  }
  if (disk_size > expected.size()) {
    return IndexDifference{
        .byte = at, .departure = Departure::kTooLong, .bytes = disk_size - expected.size()};
  }
  return std::nullopt;
}

}  // namespace bigindex
