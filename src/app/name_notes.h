#pragma once

#include <string>
#include <vector>

#include "app/data_folder.h"
#include "catalogue/name_clashes.h"

namespace bigindex {

// The check's notes on the clashes, shared names first: "note: data/kit.fsh:
// zdata_03.big entry 12, zdata_40.big entry 7" and "note: name hash
// 0x1A2B3C4D: data/a.o (zdata_03.big entry 5) and fe/b.fsh (zdata_12.big entry
// 9)". Names are escaped as in the entry list; archives are named as names
// spells them.
std::vector<std::string> NameNotes(const NameClashes& clashes, const FolderNames& names);

// A name hash as the notes and the entry list write it: 0x and 8 hex digits.
std::string HashText(int32_t hash);

}  // namespace bigindex
