#pragma once

#include <cstdint>
#include <vector>

#include "catalogue/catalogue.h"

namespace bigindex {

// The exact bytes of fifa.fat for the whole catalogue: a fixed header, the 99
// archive names zdata_00.big to zdata_98.big, the total entry count, a 12-byte
// record per entry in slot then directory order, and an end marker.
// Throws Error when the table would reach 2^31 bytes.
std::vector<uint8_t> WriteFat(const ArchiveCatalogue& catalogue);

// The length of fifa.fat for total entries; throws Error, with the sentence
// that names the limit, when the table would reach 2^31 bytes.
uint64_t CheckFatLength(int64_t total);

// The size field of an entry's record, little-endian: the stored size of a
// plain entry, CompressedSizeField of a compressed one.
Bytes4 RecordSizeField(const CatalogueEntry& entry);

// The size fifa.fat gives a compressed entry: its unpacked size, except for a
// few name prefixes that the game expects at fixed sizes.
Bytes4 CompressedSizeField(const CatalogueEntry& entry);

}  // namespace bigindex
