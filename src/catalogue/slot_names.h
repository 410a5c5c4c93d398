#pragma once

#include <string>

namespace bigindex {

// The file names of a slot, from its two digits: zdata_07.big and
// zdata_07.bh for slot 7. fifa.fat names slot 0 too, though no archive fills it.
// REQUIRES: 0 <= slot < kSlotCount.
std::string ArchiveName(int slot);
std::string BhName(int slot);

}  // namespace bigindex
