#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace bigindex::testing {

// The index files that the archives of these slots in folder must give, by
// file name, computed by the core itself: runs of the program are checked
// against them byte for byte.
std::map<std::string, std::vector<uint8_t>> ExpectedIndexFiles(const TempFolder& folder,
                                                               const std::vector<int>& slots);

}  // namespace bigindex::testing
