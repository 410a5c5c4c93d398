#pragma once

#include <cstdint>
#include <vector>

#include "catalogue/catalogue.h"

namespace bigindex {

// The exact bytes of zdata_NN.bh for one filled slot: "BINF", the file's
// length little-endian, the archive's count bytes, the length big-endian, and
// each entry's offset and size bytes as the archive stores them.
std::vector<uint8_t> WriteBh(const ArchiveCatalogue& catalogue, int slot);

}  // namespace bigindex
