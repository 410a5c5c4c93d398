#pragma once

#include <cstdio>
#include <string>

namespace bigindex {

// Every line a person reads on a terminal is written by these, through
// WriteText, which shows UTF-8 as it is on a Windows console too.

// One line on err: "bigindex: " and the text, an error's sentence or a
// warning's line.
void PrintLine(std::FILE* err, const std::string& text);

}  // namespace bigindex
