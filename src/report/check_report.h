#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "report/folder_check.h"

namespace bigindex {

// What a check found, written for people and for programs from the same
// findings: each kind of note has its line and its JSON object side by side.

// One line per index file, in archive order and then fifa.fat, then the
// notes: "note: " and the note's sentence. Names are escaped as in the list.
std::vector<std::string> CheckLines(const FolderCheck& check);

// The members after "format" and "command": up_to_date, index_files, notes.
nlohmann::ordered_json CheckJson(const FolderCheck& check);

}  // namespace bigindex
