#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bigindex {

struct CommandLine {
  bool no_window = false;
  bool check = false;  // compare the index files with the archives, write nothing
  bool list = false;   // list every entry of the archives, write nothing
  bool json = false;   // --check or --list as one JSON document
  bool help = false;
  bool version = false;
  std::optional<std::string> folder;  // UTF-8; the program's folder when absent
};

// Parses the arguments after the program's name. Throws Error for an unknown
// option, a second folder, or options that do not go together.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The --help text.
std::string UsageText();

}  // namespace bigindex
