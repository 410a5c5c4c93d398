#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/error.h"
#include "display/window.h"
#include "platform/file_system.h"

namespace bigindex {

// Where a command without FOLDER works: the program's folder when it is a
// game's data folder, so that a copy in the data folder works there wherever
// it is started from, even from a folder since deleted; else the current
// folder when it is one, for a program on the PATH; else nothing. current
// is asked for only then. A program folder that cannot be listed is passed
// over, with a warning handed to warn.
std::optional<std::filesystem::path> FindDataFolder(
    FileSystem& files, const std::filesystem::path& program,
    const std::function<std::filesystem::path()>& current,
    const std::function<void(const Message&)>& warn);

// The current folder; throws when it cannot be used (deleted, say), naming
// the program's folder, which holds no archive.
std::filesystem::path CurrentFolder(const std::filesystem::path& program);

// The failure when neither folder is a data folder, naming both and the cure.
Error NoDataFolderFound(const std::filesystem::path& program, const std::filesystem::path& current);

// Shows the dialog, first in start, until the player chooses a data folder,
// which it returns, or cancels (nothing). Each folder chosen that is not a
// data folder has its sentence handed to show, and the dialog comes again
// where the player was, in that folder.
std::optional<std::filesystem::path> AskForDataFolder(
    FileSystem& files, FolderDialog& dialog, const std::filesystem::path& start,
    const std::function<void(const Message&)>& show);

}  // namespace bigindex
