#pragma once

#include <cstddef>
#include <cstdint>

#include "catalogue/catalogue.h"

namespace bigindex {

// Where the fields of the two index files lie: the writers lay them out, and
// the check names the field in which a stale file first differs. Every
// number in them takes four bytes, but for a record's entry index in fifa.fat.
inline constexpr size_t kIndexNumberBytes = 4;

// zdata_NN.bh: "BINF", the length little-endian, the count bytes, the length
// big-endian; then each entry's offset and size bytes.
inline constexpr size_t kBhMarkBytes = 4;
inline constexpr size_t kBhLittleLengthStart = kBhMarkBytes;
inline constexpr size_t kBhCountStart = kBhLittleLengthStart + kIndexNumberBytes;
inline constexpr size_t kBhBigLengthStart = kBhCountStart + kIndexNumberBytes;
inline constexpr size_t kBhHeaderBytes = kBhBigLengthStart + kIndexNumberBytes;
// Within an entry.
inline constexpr size_t kBhOffsetInEntry = 0;
inline constexpr size_t kBhSizeInEntry = kBhOffsetInEntry + kIndexNumberBytes;
inline constexpr size_t kBhEntryBytes = kBhSizeInEntry + kIndexNumberBytes;

// fifa.fat: a fixed header, a 16-byte name row per slot 0 to 98, a fixed
// field, the total count, a 12-byte record per entry and an end marker.
inline constexpr size_t kFatNamesStart = 12;
inline constexpr size_t kFatRowBytes = 16;
inline constexpr size_t kFatNamesEnd = kFatNamesStart + kFatRowBytes * kSlotCount;
inline constexpr size_t kFatFixedFieldBytes = 8;
inline constexpr size_t kFatCountStart = kFatNamesEnd + kFatFixedFieldBytes;
inline constexpr size_t kFatRecordsStart = kFatCountStart + kIndexNumberBytes;
inline constexpr size_t kFatEndMarkerBytes = 4;
// Within a record: the name hash, the entry's index from 0 in three bytes
// little-endian, the slot byte, and the size field.
inline constexpr size_t kFatHashInRecord = 0;
inline constexpr size_t kFatEntryInRecord = kFatHashInRecord + kIndexNumberBytes;
inline constexpr size_t kFatEntryIndexBytes = 3;
inline constexpr size_t kFatSlotInRecord = kFatEntryInRecord + kFatEntryIndexBytes;
inline constexpr size_t kFatSizeInRecord = kFatSlotInRecord + 1;
inline constexpr size_t kFatRecordBytes = kFatSizeInRecord + kIndexNumberBytes;
// In a record's slot byte: the entry is compressed.
inline constexpr uint8_t kFatCompressedBit = 0x80;

}  // namespace bigindex
