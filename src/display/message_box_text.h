#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/messages.h"

namespace bigindex {

// Lines as a box takes them: a carriage return between each two.
std::string BoxLines(const std::vector<std::string>& lines);

// How long a line of a message box that breaks no line itself may grow: SDL's
// box on X11 widens to its longest line, in a core font that the program
// cannot measure; 60 characters of it come to about 600 pixels.
inline constexpr size_t kBoxColumns = 60;

// The text of such a box, broken into lines of at most columns characters;
// its carriage returns and line breaks stay the breaks they are, and each
// starts the count again. Lines break at spaces, so that a long path would
// widen the box past the screen and push the reason out of sight: words
// longer than a line are broken after a path separator (or, without one, at
// the line's end).
std::string WrapForMessageBox(std::string_view text, size_t columns = kBoxColumns);

// The completion message for such a box: its first line, the one every
// player knows, whole whatever its length, and the rest wrapped.
std::string WrapCompletionForMessageBox(std::string_view message, size_t columns = kBoxColumns);

// A warning as its box shows it: its sentence, and that the run goes on once
// the box is closed.
std::string WarningBoxText(const Message& warning);

// Text laid out in lines for an 80-column terminal, such as the usage, as
// paragraphs for a box, which breaks its own lines: a line goes on from the
// one before unless it is blank, follows a blank or an indented line, starts
// an option ("  -"), or is indented under a line that is not an option's.
// The text's last line break goes.
std::string TerminalTextForBox(std::string_view text);

}  // namespace bigindex
