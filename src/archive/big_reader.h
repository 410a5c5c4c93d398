#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "platform/file_system.h"

namespace bigindex {

// What ReadBig reads into, kept by a caller that reads archive after archive.
// A buffer of megabytes that is freed goes back to the system (on Windows at
// once), and the next archive would fault in each of its pages again.
struct ReadBuffers {
  std::vector<uint8_t> directory;
  std::vector<uint8_t> heads;
};

// Reads one BIG archive's directory into its slot of the catalogue: the entry
// count, every entry's offset, size and name, its compression flag and
// unpacked size, and its name hash. Only the 16-byte header, the directory and
// the first bytes of each examined entry's data are read, into buffers.
//
// An archive shorter than 12 bytes, or with a count of 0, yields no entries.
// A broken archive throws Error naming it (archive_name), the entry and the
// byte position; the slot then keeps what it held before.
void ReadBig(const RandomAccessFile& file, std::string_view archive_name,
             ArchiveCatalogue& catalogue, int slot, ReadBuffers& buffers);

// The entry count that the archive's header declares, read alone, when the
// file is long enough for its records; 0 for a count that ReadBig refuses
// for its size (and then reports) and for an archive too short to hold one.
int64_t DeclaredEntryCount(const RandomAccessFile& file);

}  // namespace bigindex
