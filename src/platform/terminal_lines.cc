#include "platform/terminal_lines.h"

#include "platform/system.h"

namespace bigindex {

void PrintError(std::FILE* err, const std::string& message) {
  WriteText(err, "bigindex: " + message + "\n");
  std::fflush(err);
}

void PrintWarning(std::FILE* err, const std::string& message) {
  PrintError(err, "warning: " + message);
}

}  // namespace bigindex
