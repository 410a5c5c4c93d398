#include "platform/system_error_text_win32.h"

#include "base/error.h"
#include "platform/file_system.h"

namespace bigindex {

Message SystemErrorMessage(MessageCode code, const std::filesystem::path& path,
                           unsigned long error) {
  return {code, WindowsErrorFields({.file = DisplayPath(path)}, error)};
}

}  // namespace bigindex
