#include "platform/system_error_text_win32.h"

#include "platform/file_system.h"
#include "platform/unicode_win32.h"

namespace bigindex {

std::string SystemErrorMessage(const std::string& doing, const std::filesystem::path& path,
                               unsigned long error) {
  return "Cannot " + doing + " " + DisplayPath(path) + ": " + WindowsErrorText(error) + ".";
}

}  // namespace bigindex
