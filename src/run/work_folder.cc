#include "run/work_folder.h"

#include "run/data_folder.h"

namespace bigindex {

std::optional<std::filesystem::path> FindDataFolder(FileSystem& files,
                                                    const std::filesystem::path& program,
                                                    const std::filesystem::path& current) {
  if (IsDataFolder(files, program)) return program;
  if (current != program && IsDataFolder(files, current)) return current;
  return std::nullopt;
}

Error NoDataFolderFound(const std::filesystem::path& program,
                        const std::filesystem::path& current) {
  if (current == program)
    return Error(MessageCode::program_folder_is_not_a_data_folder,
                 {.folder = DisplayPath(program)});
  return Error(MessageCode::neither_folder_is_a_data_folder,
               {.folder = DisplayPath(program), .other_folder = DisplayPath(current)});
}

std::optional<std::filesystem::path> AskForDataFolder(
    FileSystem& files, FolderDialog& dialog, const std::function<void(const Message&)>& show) {
  for (;;) {
    std::optional<std::filesystem::path> chosen = dialog.Choose();
    if (!chosen || IsDataFolder(files, *chosen)) return chosen;
    show(NotADataFolder(*chosen).message());
  }
}

}  // namespace bigindex
