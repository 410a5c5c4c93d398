#include "app/command_line.h"

#include <algorithm>
#include <utility>

#include "app/options.h"
#include "language/language.h"

namespace bigindex {
namespace {

// The failure that one argument makes, if any, given the line so far.
std::optional<Message> Read(const std::string& argument, bool options_ended, CommandLine& line) {
  if (!options_ended) {
    if (const Option* option = FindOption(argument)) {
      line.*option->flag = true;
      return std::nullopt;
    }
    if (argument.size() > 1 && argument[0] == '-')
      return Message{MessageCode::unknown_option, {.option = argument}};
  }
  if (argument.empty()) return Message{MessageCode::empty_folder_name, {}};
  if (line.folder)
    return Message{MessageCode::two_folders, {.folder = *line.folder, .other_folder = argument}};
  line.folder = argument;
  return std::nullopt;
}

std::optional<Message> CombinationFailure(const CommandLine& line) {
  if (line.check && line.list) return Message{MessageCode::check_with_list, {}};
  if (line.help && line.json) return Message{MessageCode::help_with_json, {}};
  return std::nullopt;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed;
  bool options_ended = false;
  for (const std::string& argument : arguments) {
    if (!options_ended && argument == "--") {
      options_ended = true;
      continue;
    }
    std::optional<Message> failure = Read(argument, options_ended, parsed.line);
    if (!parsed.failure) parsed.failure = std::move(failure);
  }
  if (!parsed.failure) parsed.failure = CombinationFailure(parsed.line);
  return parsed;
}

std::vector<std::string> SplitWindowsCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;  // also true for "", an empty argument
  bool quoted = false;
  for (const char c : line) {
    if (!quoted && (c == ' ' || c == '\t')) {
      if (in_word) words.push_back(std::exchange(word, {}));
      in_word = false;
    } else {
      in_word = true;
      if (c == '"') {
        quoted = !quoted;
      } else {
        word += c;
      }
    }
  }
  if (in_word) words.push_back(word);
  if (!words.empty()) words.erase(words.begin());  // the program's own name
  return words;
}

namespace {

// The characters of a UTF-8 text, for its width on a terminal.
size_t CharacterCount(std::string_view text) {
  return std::ranges::count_if(text, [](char c) { return (c & 0xC0) != 0x80; });
}

std::string ShownNames(const Option& option) {
  std::string names(option.short_name);
  return (names.empty() ? "" : names + ", ") + std::string(option.name);
}

// One line for each command: its option, the options that go with it, the
// folder.
std::string Synopsis() {
  const std::string word = Localized(TextCode::usage_word) + ' ';
  const std::string folder = " [" + Localized(TextCode::folder_argument) + "]";
  std::string lines;
  for (const Command command : kCommands) {
    std::string line = "bigindex";
    for (const Option& option : Options())
      if ((option.commands & command) && option.chooses_command)
        line += ' ' + std::string(option.name);
    for (const Option& option : Options())
      if ((option.commands & command) && !option.chooses_command)
        line += " [" + std::string(option.name) + "]";
    lines += (lines.empty() ? word : std::string(CharacterCount(word), ' ')) + line + folder + '\n';
  }
  return lines;
}

// The options' names, then their help lines from the same column.
std::string OptionLines() {
  size_t width = 0;
  for (const Option& option : Options()) width = std::max(width, ShownNames(option).size() + 2);
  std::string lines;
  for (const Option& option : Options()) {
    std::string names = ShownNames(option);
    names.resize(width, ' ');
    std::string help = Localized(option.help);
    for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
      help.insert(at + 1, width + 2, ' ');
    lines += "  " + names + help + '\n';
  }
  return lines;
}

}  // namespace

std::string UsageText() {
  return Synopsis() + '\n' + Localized(TextCode::usage_description) + '\n' + OptionLines() + '\n' +
         Localized(TextCode::usage_exit_status);
}

}  // namespace bigindex
