#include "app/run_arithmetic.h"

#include <cmath>
#include <cstdio>

namespace bigindex {

int32_t ProgressStep(float track_width, int archive_count) {
  // nearbyint rounds in the default mode, to nearest with ties to even.
  return static_cast<int32_t>(std::nearbyint(double(track_width) / (archive_count + 1)));
}

std::string ElapsedText(float seconds, char decimal_separator) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7G", double(seconds));
  std::string result(text);
  for (char& c : result) {
    if (c == '.') c = decimal_separator;
  }
  return result;
}

std::string CompletionMessage(float seconds, char decimal_separator) {
  return "Rigenerazione fat e bh completata con successo!!!\rTempo impiegato   " +
         ElapsedText(seconds, decimal_separator) + " secondi.";
}

}  // namespace bigindex
