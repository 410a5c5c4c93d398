#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/messages.h"
#include "platform/file_system.h"

namespace bigindex {

// Copies of a data folder's files in Windows' VirtualStore (see
// VirtualStoreFolder): left there by an old program that ran as a standard
// user and wrote into Program Files, and read by the game instead of the
// folder's own. bigindex never deletes them; it says where they are.

// The index files and archives of every slot, and fifa.fat, found in store,
// in slot order with fifa.fat last.
std::vector<std::filesystem::path> ShadowFiles(FileSystem& files,
                                               const std::filesystem::path& store);

// For the run: nothing without shadows, else the warning that names them
// and the cure.
std::optional<Message> ShadowWarning(FileSystem& files,
                                     const std::optional<std::filesystem::path>& store);

}  // namespace bigindex
