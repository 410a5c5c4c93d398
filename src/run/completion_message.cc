/*
 * Builds the completion message from the elapsed seconds. The number is printed in printf's
 * general form, and its point is replaced by the caller's decimal separator.
 */
#include "run/completion_message.h"

#include <cstdio>

#include "language/language.h"

namespace bigindex {

std::string ElapsedText(float seconds, char decimal_separator) {
  char text[32];
  // %.7G gives at most seven significant digits and drops trailing zeros, so 2.5f prints as "2.5".
  // Very large or small values use an exponent with a capital E.
  std::snprintf(text, sizeof text, "%.7G", double(seconds));
  std::string result(text);
  for (char& c : result) {
    // Every point is replaced, so "2.5" with ',' becomes "2,5".
    if (c == '.') c = decimal_separator;
  }
  return result;
}

std::string CompletionMessage(float seconds, char decimal_separator) {
  // A carriage return joins the "done" text and the time text.
  return Localized(TextCode::completion_done) + "\r" +
         Localized(TextCode::completion_time, {.seconds = ElapsedText(seconds, decimal_separator)});
}

}  // namespace bigindex
