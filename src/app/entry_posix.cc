#include "app/entry_posix.h"

#include <fcntl.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/huge_page_heap_posix.h"

namespace bigindex {
namespace {

// A standard stream that the caller closed (>&-) gets a stand-in that refuses
// writes: else the first file opened would take its number, and the
// messages meant for the stream would go into that file.
void FillClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) ::open("/dev/null", O_RDONLY);
  }
}

}  // namespace

int EnterProgram(int argc, char** argv, const ProgramSeams& seams) {
  FillClosedStandardStreams();
  AdviseHugePagesForHeap();
  return RunProgram(std::vector<std::string>(argv + 1, argv + argc), seams);
}

}  // namespace bigindex
