#include "platform/terminal_lines.h"

#include "platform/system.h"

namespace bigindex {

void PrintLine(std::FILE* err, const std::string& message) {
  WriteText(err, "bigindex: " + message + "\n");
  std::fflush(err);
}

}  // namespace bigindex
