#pragma once

#include <string>
#include <string_view>

namespace bigindex {

// The text of a message box, broken into lines of at most columns characters;
// its carriage returns stay the line breaks they are.
// A message box breaks lines only at spaces, so a long path would widen it
// past the screen and push the reason out of sight: words longer than a line
// are broken after a path separator (or, without one, at the line's end).
// 48 columns fit the narrowest box seen (Wine's) without a break of its own.
std::string WrapForMessageBox(std::string_view text, size_t columns = 48);

}  // namespace bigindex
