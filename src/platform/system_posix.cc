#include <sys/auxv.h>
#include <unistd.h>

#include <clocale>
#include <system_error>

#include "base/error.h"
#include "platform/languages.h"
#include "platform/system.h"

namespace bigindex {

std::filesystem::path ProgramFolder() {
  // The path it was started by, links not followed: started through a link
  // in the data folder, it works in that folder, as the user sees it.
  if (const auto* started_as = reinterpret_cast<const char*>(::getauxval(AT_EXECFN))) {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::absolute(started_as, error);
    if (!error) return exe.lexically_normal().parent_path();
  }
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    throw Error(MessageCode::program_folder_unknown, ErrnoFields({}, error.value()));
  }
  return exe.parent_path();
}

std::filesystem::path PathFromUtf8(const std::string& text) { return std::filesystem::path(text); }

std::filesystem::path AbsoluteFolder(const std::filesystem::path& folder) {
  return std::filesystem::absolute(folder);
}

std::optional<std::filesystem::path> VirtualStoreFolder(const std::filesystem::path& folder) {
  (void)folder;
  return std::nullopt;
}

bool LiesInTemporaryFolder(const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) return false;
  const std::filesystem::path inside = folder.lexically_normal().lexically_relative(temporary);
  return !inside.empty() && *inside.begin() != "..";
}

void WriteText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

char DecimalSeparator() {
  // Only the numeric category: the messages stay byte-exact in any locale.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  std::setlocale(LC_NUMERIC, "");
  const char separator = std::localeconv()->decimal_point[0];
  std::setlocale(LC_NUMERIC, saved.c_str());
  return separator != '\0' ? separator : '.';
}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

// Started without a terminal, a Linux program writes wherever its launcher
// sends its output: never nowhere.
OutputTarget StandardOutputTarget() {
  return IsTerminal(stdout) ? OutputTarget::kTerminal : OutputTarget::kFileOrPipe;
}

}  // namespace bigindex
