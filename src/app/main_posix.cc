#include <string>
#include <vector>

#include "app/program.h"
#include "platform/huge_page_heap_posix.h"

int main(int argc, char** argv) {
  bigindex::AdviseHugePagesForHeap();
  return bigindex::RunProgram(std::vector<std::string>(argv + 1, argv + argc));
}
