#include "app/command_line.h"

#include <utility>

#include "base/error.h"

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

std::string UsageText() {
  return "Usage: bigindex [--no-window] [--json] [FOLDER]\n"
         "       bigindex --check [--json] [FOLDER]\n"
         "       bigindex --list [--json] [FOLDER]\n"
         "\n"
         "Rebuilds the index files of a game data folder from its archives:\n"
         "zdata_NN.bh for every archive zdata_01.big to zdata_98.big, and fifa.fat.\n"
         "Without FOLDER it works in the folder that holds the program when that holds\n"
         "an archive or fifa.fat, else in the current folder when that does.\n"
         "Nothing in the folder changes unless every archive reads correctly.\n"
         "\n"
         "  --no-window  run in the terminal: progress on stderr, the result on stdout\n"
         "  --check      change nothing: read the archives as a run does and say on\n"
         "               stdout, one line per index file, whether it is up to date,\n"
         "               missing, or stale from which byte and in which field; notes\n"
         "               for names in more than one entry and for shared name hashes\n"
         "  --list       change nothing: list every entry of every archive, as fifa.fat\n"
         "               orders them, tab-separated with a header line\n"
         "  --json       one JSON document on stdout for programs, the rest on stderr;\n"
         "               a run with it shows no window\n"
         "  --help       show this text\n"
         "  --version    show the version\n"
         "\n"
         "Exit status: 0 when the index files were rebuilt, 2 on any failure.\n"
         "With --check: 0 when all are up to date, 1 when any is stale or missing,\n"
         "2 on any failure that would stop a run.\n"
         "With --list: 0 when every archive reads, 2 on any failure that would stop a run.\n";
}

}  // namespace bigindex
