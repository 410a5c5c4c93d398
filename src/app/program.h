#pragma once

#include <string>
#include <vector>

namespace bigindex {

// The whole program after the platform's entry point: the arguments (UTF-8,
// without the program's name) in, the exit status out.
int RunProgram(const std::vector<std::string>& arguments);

}  // namespace bigindex
