#pragma once

#include <span>
#include <string_view>

#include "app/command_line.h"
#include "base/texts.h"

namespace bigindex {

// The commands of the program, as bits of a set: a command line gives at
// most one of the options that choose one, and a run without them.
enum Command : unsigned { kRun = 1, kCheck = 2, kList = 4 };
inline constexpr Command kCommands[] = {kRun, kCheck, kList};

// One option of the command line. Every reader of the options reads this
// table: the parser, the help's synopsis and option lines, the failure path
// that still writes the JSON document asked for, and the tests that hold the
// bash completion and the man page to it.
struct Option {
  std::string_view name;          // "--check"
  std::string_view short_name;    // "-h", shown in the help before the name; or empty
  std::string_view windows_name;  // "/?", as Windows programs have it; or empty
  bool CommandLine::*flag;        // what the option sets
  unsigned commands;              // the Commands it goes with, or 0 for none
  bool chooses_command;           // --check, --list: its one command, not an option of it
  TextCode help;                  // its help line
  bool asks_for_terminal;         // its answer is read in the terminal, never a window
};

// Every option, in the order of the help.
std::span<const Option> Options();

// The option whose name, short name or Windows name is argument; nothing
// when there is none.
const Option* FindOption(std::string_view argument);

// The command the options of line choose: the first in the table.
Command CommandOf(const CommandLine& line);

// A command's name, as the JSON documents give it: run, check, list.
std::string_view CommandName(Command command);

// Whether any option of line asks for the terminal.
bool AsksForTerminal(const CommandLine& line);

}  // namespace bigindex
