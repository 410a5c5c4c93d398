// The bash completion and the man page against the table of options.
#include "app/options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "run/replace_files.h"
#include "support/source_text.h"

namespace bigindex {
namespace {

using Names = std::vector<std::string>;

// Whether word is an option's name: one or two dashes and a lower-case
// name, or "--" alone.
bool IsOptionName(const std::string& word) {
  const size_t dashes = word.find_first_not_of('-');
  if (dashes == std::string::npos) return word == "--";
  return (dashes == 1 || dashes == 2) && std::islower(static_cast<unsigned char>(word[dashes]));
}

// The words of text that are options, in their order, with the man page's
// escaped dashes ("\-\-check") read as dashes. A word starts the text or
// follows a space or "(", and ends it or meets a space, ")" or '"'. (No
// std::regex: GCC 12 warns of its insides in the sanitizer build.)
Names OptionWords(std::string text) {
  for (size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at))
    text.erase(at, 1);
  const auto part_of_word = [](char c) { return c == '-' || (c >= 'a' && c <= 'z'); };
  Names names;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '-' ||
        (at > 0 && !std::isspace(static_cast<unsigned char>(text[at - 1])) && text[at - 1] != '('))
      continue;
    size_t end = at;
    while (end < text.size() && part_of_word(text[end])) ++end;
    const bool ends = end == text.size() || std::isspace(static_cast<unsigned char>(text[end])) ||
                      text[end] == ')' || text[end] == '"';
    if (ends && IsOptionName(text.substr(at, end - at))) names.push_back(text.substr(at, end - at));
    at = end;
  }
  return names;
}

// text from the line that starts with begin to the next that starts with end.
std::string Between(const std::string& text, const std::string& begin, const std::string& end) {
  const size_t from = text.find("\n" + begin);
  EXPECT_NE(from, std::string::npos) << begin;
  return text.substr(from + 1 + begin.size(),
                     text.find("\n" + end, from + 1) - from - 1 - begin.size());
}

TEST(OptionsTest, TheCompletionOffersEveryOptionOfTheTable) {
  Names expected;
  for (const Option& option : Options()) expected.emplace_back(option.name);
  expected.emplace_back("--");
  const std::string completion = SourceText("packaging/linux/bigindex.bash");
  EXPECT_EQ(OptionWords(Between(completion, "  local -a options=(", "  #")), expected);
}

// The SYNOPSIS, as the help's: a line for each command with the options
// that go with it, then one for the options that go with none.
TEST(OptionsTest, TheManPagesSynopsisIsTheHelpsOne) {
  std::vector<Names> expected;
  for (const Command command : kCommands) {
    Names line;
    for (const bool chooser : {true, false}) {
      for (const Option& option : Options())
        if ((option.commands & command) && option.chooses_command == chooser)
          line.emplace_back(option.name);
    }
    expected.push_back(line);
  }
  Names alone;
  for (const Option& option : Options())
    if (option.commands == 0) alone.emplace_back(option.name);
  expected.push_back(alone);
  std::vector<Names> lines;
  const std::string synopsis =
      Between(SourceText("packaging/linux/bigindex.1.in"), ".SH SYNOPSIS", ".SH") + ".br\n";
  for (size_t at = 0, end; (end = synopsis.find(".br\n", at)) != std::string::npos; at = end + 4)
    lines.push_back(OptionWords(synopsis.substr(at, end - at)));
  EXPECT_EQ(lines, expected);
}

// FILES names what a killed run may leave beside the index files.
TEST(OptionsTest, TheManPagesFilesNameWhatARunLeavesBeside) {
  const std::string files =
      Between(SourceText("packaging/linux/bigindex.1.in"), ".SH FILES", ".SH");
  for (const std::filesystem::path& beside : {TemporaryPath("x"), KeptPath("x")}) {
    std::string term = ".I *";
    for (const char c : beside.string().substr(1))
      term += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(files.find(term + "\n"), std::string::npos) << term;
  }
}

TEST(OptionsTest, TheManPageDescribesEveryOptionOfTheTable) {
  Names expected;
  for (const Option& option : Options()) {
    if (!option.short_name.empty()) expected.emplace_back(option.short_name);
    expected.emplace_back(option.name);
  }
  expected.emplace_back("--");
  std::string terms;
  const std::string options =
      Between(SourceText("packaging/linux/bigindex.1.in"), ".SH OPTIONS", ".SH");
  for (size_t at = options.find(".TP\n"); at != std::string::npos;
       at = options.find(".TP\n", at + 1))
    terms += options.substr(at + 4, options.find('\n', at + 4) - at - 4) + "\n";
  EXPECT_EQ(OptionWords(terms), expected);
}

}  // namespace
}  // namespace bigindex
