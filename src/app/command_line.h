#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/messages.h"

namespace bigindex {

struct CommandLine {
  bool no_window = false;
  bool check = false;  // compare the index files with the archives, write nothing
  bool list = false;   // list every entry of the archives, write nothing
  bool json = false;   // one JSON document on stdout; a run then shows no window
  bool help = false;   // also /?, as Windows programs have it
  bool version = false;
  std::optional<std::string> folder;  // UTF-8; when absent, a data folder is looked for
};

// A command line read: the options and the folder it gives, and its first
// failure (an unknown option, an empty or a second folder, options that do
// not go together). Reading goes on past a failure, so that the options of
// a command line that fails still say how to report it: in a window or not,
// in which JSON document.
struct ParsedCommandLine {
  CommandLine line;
  std::optional<Message> failure;
};

// Reads the arguments after the program's name, by the table of options
// (app/options.h).
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The arguments of a Windows command line (the whole text, in UTF-8), without
// the program's name. Spaces and tabs outside double quotes separate them; a
// quote opens or closes a quoted part; every other character stands for
// itself, the backslash included. No Windows file name holds a quote, so a
// backslash before one is a folder's last separator, as in
// "C:\Giochi\data\" --no-window, never the escaped quote that the C runtime
// would read there.
std::vector<std::string> SplitWindowsCommandLine(std::string_view line);

// The --help text, in the current language: the synopsis and the option
// lines made from the table of options.
std::string UsageText();

}  // namespace bigindex
