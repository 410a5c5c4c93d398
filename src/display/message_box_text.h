#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bigindex {

// Lines as a box takes them: a carriage return between each two.
std::string BoxLines(const std::vector<std::string>& lines);

// The text of a message box, broken into lines of at most columns characters;
// its carriage returns stay the line breaks they are.
// A message box breaks lines only at spaces, so a long path would widen it
// past the screen and push the reason out of sight: words longer than a line
// are broken after a path separator (or, without one, at the line's end).
// 48 columns fit the narrowest box seen (Wine's) without a break of its own.
std::string WrapForMessageBox(std::string_view text, size_t columns = 48);

// Text laid out in lines for an 80-column terminal, such as the usage, as
// paragraphs for a box, which breaks its own lines: a line goes on from the
// one before unless it is blank, follows a blank or an indented line, starts
// an option ("  -"), or is indented under a line that is not an option's.
// The text's last line break goes.
std::string TerminalTextForBox(std::string_view text);

}  // namespace bigindex
