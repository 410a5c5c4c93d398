#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace bigindex {

// The folder that holds the running executable.
std::filesystem::path ProgramFolder();

// A path from the UTF-8 text of a command-line argument.
std::filesystem::path PathFromUtf8(const std::string& text);

// The decimal separator of the user's regional settings.
char DecimalSeparator();

// True when the stream is shown on a terminal rather than sent to a file or pipe.
bool IsTerminal(std::FILE* stream);

}  // namespace bigindex
