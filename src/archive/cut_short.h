#pragma once

#include <cstdint>
#include <optional>

#include "base/messages.h"
#include "catalogue/catalogue.h"

namespace bigindex {

// How the archive read into slot falls short of its directory, when it does:
// a file of 1 to 11 bytes (too short for any directory), or the first entry
// whose data run past the file's end (a copy or download cut off): the
// warning archive_too_short or archive_cut_short, without the archive's name.
// Entries of size 0 need no bytes and never count.
std::optional<Message> DescribeCutShort(const ArchiveCatalogue& catalogue, int slot,
                                        uint64_t file_size);

}  // namespace bigindex
