#include "display/completion_text.h"

#include <cstdio>

#include "language/language.h"

namespace bigindex {

std::string ElapsedText(float seconds, char decimal_separator) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7G", double(seconds));
  std::string result(text);
  for (char& c : result) {
    if (c == '.') c = decimal_separator;
  }
  return result;
}

std::vector<std::string> CompletionLines(const RunSummary& summary, char decimal_separator) {
  const std::string seconds = ElapsedText(float(summary.seconds), decimal_separator);
  std::vector<std::string> lines = {Localized(TextCode::completion_done),
                                    Localized(TextCode::completion_time, {.seconds = seconds})};
  if (summary.virtual_store_copies) {
    lines.emplace_back();
    lines.push_back(Localized(*summary.virtual_store_copies));
  }
  return lines;
}

}  // namespace bigindex
