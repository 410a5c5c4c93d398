#include "app/work_folder.h"

#include "app/data_folder.h"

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
  const std::string where =
      current == program
          ? DisplayPath(program) +
                ", the folder of bigindex and the current folder, holds none of the archives "
                "zdata_01.big to zdata_98.big, nor fifa.fat"
          : "Neither " + DisplayPath(program) + ", the folder of bigindex, nor " +
                DisplayPath(current) +
                ", the current folder, holds any of the archives zdata_01.big to "
                "zdata_98.big or fifa.fat";
  return Error(where +
               "; give the game's data folder after bigindex (bigindex FOLDER), or put "
               "bigindex in that folder and run it there.");
}

std::optional<std::filesystem::path> AskForDataFolder(
    FileSystem& files, FolderDialog& dialog, const std::function<void(const std::string&)>& show) {
  for (;;) {
    std::optional<std::filesystem::path> chosen = dialog.Choose();
    if (!chosen || IsDataFolder(files, *chosen)) return chosen;
    show(NotADataFolder(*chosen).what());
  }
}

}  // namespace bigindex
