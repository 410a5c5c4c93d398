#pragma once

#include <cstddef>
#include <cstdint>

namespace bigindex {

// Where the fields of the two index files lie: the writers lay them out, and
// the check names the field in which a stale file first differs.

// zdata_NN.bh: "BINF", the length little-endian, the count bytes, the length
// big-endian; then each entry's offset and size bytes.
inline constexpr size_t kBhHeaderBytes = 16;
inline constexpr size_t kBhEntryBytes = 8;

// fifa.fat: a fixed header, a 16-byte name row per slot 0 to 98, a fixed
// field, the total count, a 12-byte record per entry and an end marker.
inline constexpr size_t kFatNamesStart = 12;
inline constexpr size_t kFatRowBytes = 16;
inline constexpr size_t kFatCountStart = 1604;
inline constexpr size_t kFatRecordsStart = 1608;
inline constexpr size_t kFatRecordBytes = 12;
inline constexpr size_t kFatEndMarkerBytes = 4;
// In a record's slot byte: the entry is compressed.
inline constexpr uint8_t kFatCompressedBit = 0x80;

}  // namespace bigindex
