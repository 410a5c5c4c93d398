#pragma once

#include <string>

namespace bigindex {

// The elapsed seconds in general form: at most seven significant digits, no
// trailing zeros, the given decimal separator.
std::string ElapsedText(float seconds, char decimal_separator);

// "Rigenerazione fat e bh completata con successo!!!", a carriage return, and
// the elapsed time.
std::string CompletionMessage(float seconds, char decimal_separator);

}  // namespace bigindex
