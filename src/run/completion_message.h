#pragma once

#include <string>

namespace bigindex {

// The elapsed seconds in general form: at most seven significant digits, no
// trailing zeros, the given decimal separator.
std::string ElapsedText(float seconds, char decimal_separator);

// The completion message in the player's language: that the files were
// rebuilt, a carriage return, and the elapsed time.
std::string CompletionMessage(float seconds, char decimal_separator);

}  // namespace bigindex
