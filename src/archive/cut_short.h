#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "catalogue/catalogue.h"

namespace bigindex {

// How the archive read into slot falls short of its directory, when it does:
// a file of 1 to 11 bytes (too short for any directory), or the first entry
// whose data run past the file's end (a copy or download cut off). The text
// follows the archive's name: "is cut short: …". Entries of size 0 need no
// bytes and never count.
std::optional<std::string> DescribeCutShort(const ArchiveCatalogue& catalogue, int slot,
                                            uint64_t file_size);

}  // namespace bigindex
