#include "app/options.h"

#include <algorithm>
#include <iterator>

namespace bigindex {
namespace {

constexpr unsigned kWithEvery = kRun | kCheck | kList;

constexpr Option kOptions[] = {
    {"--no-window", "", "", &CommandLine::no_window, kRun, false, TextCode::help_no_window, true},
    {"--check", "", "", &CommandLine::check, kCheck, true, TextCode::help_check, true},
    {"--list", "", "", &CommandLine::list, kList, true, TextCode::help_list, true},
    {"--json", "", "", &CommandLine::json, kWithEvery, false, TextCode::help_json, true},
    {"--help", "-h", "/?", &CommandLine::help, 0, false, TextCode::help_help, false},
    {"--version", "", "", &CommandLine::version, 0, false, TextCode::help_version, false},
};

}  // namespace

std::span<const Option> Options() { return kOptions; }

const Option* FindOption(std::string_view argument) {
  const auto named = [&](const Option& option) {
    return argument == option.name ||
           (!option.short_name.empty() && argument == option.short_name) ||
           (!option.windows_name.empty() && argument == option.windows_name);
  };
  const auto found = std::ranges::find_if(kOptions, named);
  return found == std::end(kOptions) ? nullptr : found;
}

Command CommandOf(const CommandLine& line) {
  for (const Option& option : kOptions)
    if (option.chooses_command && line.*option.flag) return Command(option.commands);
  return kRun;
}

std::string_view CommandName(Command command) {
  switch (command) {
    case kCheck:
      return "check";
    case kList:
      return "list";
    case kRun:
      break;
  }
  return "run";
}

bool AsksForTerminal(const CommandLine& line) {
  return std::ranges::any_of(kOptions, [&](const Option& option) {
    return option.asks_for_terminal && line.*option.flag;
  });
}

}  // namespace bigindex
