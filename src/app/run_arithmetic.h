#pragma once

#include <cstdint>
#include <string>

namespace bigindex {

// The fill's growth per step: the track's width shared among the archives and
// fifa.fat, rounded to the nearest twip, halves going to the even one.
int32_t ProgressStep(float track_width, int archive_count);

// The elapsed seconds in general form: at most seven significant digits, no
// trailing zeros, the given decimal separator.
std::string ElapsedText(float seconds, char decimal_separator);

// "Rigenerazione fat e bh completata con successo!!!", a carriage return, and
// the elapsed time.
std::string CompletionMessage(float seconds, char decimal_separator);

}  // namespace bigindex
