// The bash completion and the man page against the table of options.
#include "app/options.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/source_text.h"

namespace bigindex {
namespace {

using Names = std::vector<std::string>;

// The words of text that are options, in their order, with the man page's
// escaped dashes ("\-\-check") read as dashes.
Names OptionWords(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  Names names;
  const std::regex option(R"re((^|[\s(])(--?[a-z][a-z-]*|--)(?=[\s)"]|$))re");
  for (std::sregex_iterator at(text.begin(), text.end(), option), end; at != end; ++at)
    names.push_back((*at)[2]);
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
