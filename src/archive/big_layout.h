#pragma once

#include <cstddef>

namespace bigindex {

// Where the fields of a BIG archive lie: the reader decodes them, the warning
// about archives cut short and the tests' archive builder follow them. Every
// number takes four bytes, big-endian.
inline constexpr size_t kBigNumberBytes = 4;

// The header: "BIGF", the archive's length, the entry count and the header's
// length (where the entries' data may begin); then the directory.
inline constexpr size_t kBigMarkBytes = 4;
inline constexpr size_t kBigLengthStart = kBigMarkBytes;
inline constexpr size_t kBigCountStart = kBigLengthStart + kBigNumberBytes;
inline constexpr size_t kBigHeaderLengthStart = kBigCountStart + kBigNumberBytes;
inline constexpr size_t kBigDirectoryStart = kBigHeaderLengthStart + kBigNumberBytes;
// A shorter file ends before its count: it holds no entries.
inline constexpr size_t kBigLeastArchiveBytes = kBigCountStart + kBigNumberBytes;

// A directory record: the entry's data offset, its stored size, then its
// name up to a zero byte.
inline constexpr size_t kBigOffsetInRecord = 0;
inline constexpr size_t kBigSizeInRecord = kBigOffsetInRecord + kBigNumberBytes;
inline constexpr size_t kBigNameInRecord = kBigSizeInRecord + kBigNumberBytes;
// What every record takes besides its name's characters.
inline constexpr size_t kBigRecordFixedBytes = kBigNameInRecord + 1;

}  // namespace bigindex
