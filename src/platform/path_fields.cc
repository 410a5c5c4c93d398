#include <string>

#include "platform/file_system.h"

namespace bigindex {
namespace {

// zdata_NN.big in any case, as Windows and Wine open it. Read as UTF-8, so
// that no name fails to convert.
bool IsArchiveName(const std::u8string& name) {
  const std::u8string_view pattern = u8"zdata_##.big";
  if (name.size() != pattern.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char8_t c =
        name[i] >= u8'A' && name[i] <= u8'Z' ? char8_t(name[i] - u8'A' + u8'a') : name[i];
    const bool fits = pattern[i] == u8'#' ? c >= u8'0' && c <= u8'9' : c == pattern[i];
    if (!fits) return false;
  }
  return true;
}

}  // namespace

MessageFields PathFields(const std::filesystem::path& path) {
  if (IsArchiveName(path.filename().u8string())) return {.archive = DisplayPath(path)};
  return {.file = DisplayPath(path)};
}

}  // namespace bigindex
