#include "platform/system_error_text_win32.h"

#include "base/error.h"
#include "platform/file_system.h"
#include "platform/unicode_win32.h"

namespace bigindex {

Message SystemErrorMessage(MessageCode code, const std::filesystem::path& path,
                           unsigned long error) {
  return {code, SystemFields({.file = DisplayPath(path)}, error, WindowsErrorText(error))};
}

}  // namespace bigindex
