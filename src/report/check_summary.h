#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "report/folder_check.h"

namespace bigindex {

// Whether the index files of folder are up to date, and which are not, in
// one sentence: --check's last line for a person.
std::string CheckVerdict(const FolderCheck& check, const std::filesystem::path& folder);

// A check's findings in a few lines, for a message box: whether the index
// files of folder are up to date, which are not, and, after an empty line,
// how many notes the lines hold.
std::vector<std::string> CheckSummary(const FolderCheck& check,
                                      const std::filesystem::path& folder);

}  // namespace bigindex
