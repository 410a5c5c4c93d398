#pragma once

#include <cstdio>
#include <string>

namespace bigindex {

// Every line a person reads on a terminal is written by these, through
// WriteText, which shows UTF-8 as it is on a Windows console too.

// One line on err: "bigindex: " and the message.
void PrintError(std::FILE* err, const std::string& message);

// One line on err: "bigindex: warning: " and the message.
void PrintWarning(std::FILE* err, const std::string& message);

}  // namespace bigindex
