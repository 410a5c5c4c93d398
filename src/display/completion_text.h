#pragma once

#include <string>
#include <vector>

#include "display/run_summary.h"

namespace bigindex {

// The elapsed seconds in general form: at most seven significant digits, no
// trailing zeros, the given decimal separator.
std::string ElapsedText(float seconds, char decimal_separator);

// The end of a run in the player's language, line by line: that the files
// were rebuilt, the time taken, then, after an empty line, the VirtualStore's
// copies if there are any.
std::vector<std::string> CompletionLines(const RunSummary& summary, char decimal_separator);

}  // namespace bigindex
