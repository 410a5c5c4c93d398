#pragma once

#include <string_view>

namespace bigindex {

// The program's version, as the project's CMakeLists.txt gives it: what
// --version says and what every JSON document carries.
std::string_view ProgramVersion();

}  // namespace bigindex
