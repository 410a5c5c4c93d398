/*
 * Picks the folder a command works in when none is given: the program's folder, then the current
 * one, or a folder chosen in a dialog.
 */
#include "run/work_folder.h"

#include "run/data_folder.h"

namespace bigindex {

std::optional<std::filesystem::path> FindDataFolder(
    FileSystem& files, const std::filesystem::path& program,
    const std::function<std::filesystem::path()>& current,
    const std::function<void(const Message&)>& warn) {
  std::optional<Message> unlisted;
  try {
    if (IsDataFolder(files, program)) return program;
  } catch (const Error& error) {
    // Only a folder that cannot be listed is passed over with a warning; any other Error is
    // rethrown.
    if (error.message().code != MessageCode::cannot_list_folder) throw;
    unlisted = {MessageCode::program_folder_unlisted, error.message().fields};
  }
  // current is called only after the program folder is rejected.
  const std::filesystem::path here = current();
  if (unlisted) {
    unlisted->fields.other_folder = DisplayPath(here);
    warn(*unlisted);
  }
  // When both folders are the same, the one already checked is not checked again.
  if (here != program && IsDataFolder(files, here)) return here;
  return std::nullopt;
}

std::filesystem::path CurrentFolder(const std::filesystem::path& program) {
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  if (error) {
    throw Error(
        MessageCode::current_folder_unknown,
        SystemFields({.folder = DisplayPath(program)}, uint64_t(error.value()), error.message()));
  }
  return current;
}

Error NoDataFolderFound(const std::filesystem::path& program,
                        const std::filesystem::path& current) {
  // Equal paths give the message naming one folder.
  if (current == program)
    return Error(MessageCode::program_folder_is_not_a_data_folder,
                 {.folder = DisplayPath(program)});
  return Error(MessageCode::neither_folder_is_a_data_folder,
               {.folder = DisplayPath(program), .other_folder = DisplayPath(current)});
}

std::optional<std::filesystem::path> AskForDataFolder(
    FileSystem& files, FolderDialog& dialog, const std::filesystem::path& start,
    const std::function<void(const Message&)>& show) {
  std::filesystem::path from = start;
  for (;;) {
    std::optional<std::filesystem::path> chosen = dialog.Choose(from);
    // A cancelled dialog returns nothing; otherwise it opens again in the folder just rejected.
    if (!chosen || IsDataFolder(files, *chosen)) return chosen;
    show(NotADataFolder(files, *chosen).message());
    from = *chosen;
  }
}

}  // namespace bigindex
