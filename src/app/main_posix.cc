#include <string>
#include <vector>

#include "app/program.h"

int main(int argc, char** argv) {
  return bigindex::RunProgram(std::vector<std::string>(argv + 1, argv + argc));
}
