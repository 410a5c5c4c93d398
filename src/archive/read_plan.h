#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/file_system.h"

namespace bigindex {

// A few bytes of a file that are wanted.
struct WantedBytes {
  uint64_t offset;
  uint64_t length;
};

// Reads the wanted ranges, sorted by offset, the way a disk serves them best,
// and hands each one's bytes to take(index, bytes), in order:
// - ranges with no more than file.ReadThroughBytes() between them share one
//   read, so that entries packed close together are read through in long
//   sequential reads of up to 512 KiB;
// - the reads go to the file a batch at a time (256 reads, or about 4 MiB),
//   all of a batch at once, so that a disk has many in flight and memory stays
//   bounded.
// The batches are read into buffer, which a caller reading file after file
// keeps, so that its pages are not faulted in again for every file.
// REQUIRES: every range lies within the file.
void ReadWanted(const RandomAccessFile& file, std::span<const WantedBytes> sorted,
                const std::function<void(size_t, std::span<const uint8_t>)>& take,
                std::vector<uint8_t>& buffer);

}  // namespace bigindex
