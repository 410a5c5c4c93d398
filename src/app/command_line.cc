#include "app/command_line.h"

#include <utility>

#include "base/error.h"
#include "language/language.h"

namespace bigindex {
namespace {

void CheckCombination(const CommandLine& line) {
  if (line.check && line.list) throw Error(MessageCode::check_with_list);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool options_ended = false;
  for (const std::string& argument : arguments) {
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && argument == "--no-window") {
      line.no_window = true;
    } else if (!options_ended && argument == "--check") {
      line.check = true;
    } else if (!options_ended && argument == "--list") {
      line.list = true;
    } else if (!options_ended && argument == "--json") {
      line.json = true;
    } else if (!options_ended && (argument == "--help" || argument == "-h" || argument == "/?")) {
      line.help = true;
    } else if (!options_ended && argument == "--version") {
      line.version = true;
    } else if (!options_ended && argument.size() > 1 && argument[0] == '-') {
      throw Error(MessageCode::unknown_option, {.option = argument});
    } else if (argument.empty()) {
      throw Error(MessageCode::empty_folder_name);
    } else if (line.folder) {
      throw Error(MessageCode::two_folders, {.folder = *line.folder, .other_folder = argument});
    } else {
      line.folder = argument;
    }
  }
  CheckCombination(line);
  return line;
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

std::string UsageText() { return Localized(TextCode::usage); }

}  // namespace bigindex
