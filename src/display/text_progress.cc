/*
 * Writes a run's progress and results to two stdio streams: a one-line text bar on err, redrawn in
 * place, and the completion lines on out. SetProgress only records the counts; Show and
 * ProcessEvents draw them, and only when live_bar was set. Every message calls EndBar first, so
 * that no text starts on the bar's line.
 */
#include "display/text_progress.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/error.h"
#include "display/completion_text.h"
#include "language/language.h"
#include "platform/languages.h"
#include "platform/system.h"

namespace bigindex {
namespace {
// The bar's width in characters, brackets and percentage not counted.
constexpr int kBarColumns = 40;

// The written files' names in summary order, the .bh files then fifa.fat, for the folder line.
std::vector<std::string> WrittenNames(const RunSummary& summary) {
  std::vector<std::string> names;
  for (const RunSummary::IndexFile& file : summary.index_files) names.push_back(file.name);
  return names;
}
}  // namespace

TextProgress::TextProgress(std::FILE* out, std::FILE* err, bool live_bar)
    : out_(out), err_(err), live_bar_(live_bar) {}

void TextProgress::SetProgress(int done, int total) {
  done_ = done;
  total_ = total;
}

void TextProgress::Show() { DrawBar(); }

void TextProgress::ProcessEvents() { DrawBar(); }

void TextProgress::DrawBar() {
  if (!live_bar_) return;
  // total_ starts at 1, so a draw before any SetProgress shows 0/1 as empty. A done above total is
  // clamped to a full bar.
  const float fraction = std::clamp(float(done_) / float(total_), 0.0f, 1.0f);
  // 3 of 7 steps gives 0.4286 × 40 + 0.5 = 17.6, so 17 '#' and 23 spaces, and the percentage reads
  // " 43%".
  const int filled = int(fraction * kBarColumns + 0.5f);
  const std::string bar = std::string(filled, '#') + std::string(kBarColumns - filled, ' ');
  char percent[8];
  std::snprintf(percent, sizeof percent, "%3d%%", int(fraction * 100 + 0.5f));
  // The carriage return moves back to the start of the line, so each draw overwrites the last bar
  // without a new line.
  WriteText(err_, "\r[" + bar + "] " + percent);
  std::fflush(err_);
  bar_drawn_ = true;
}

void TextProgress::EndBar() {
  // Moves past a drawn bar, so the next text gets its own line.
  if (bar_drawn_) WriteText(err_, "\n");
  bar_drawn_ = false;
}

void TextProgress::ShowCompletion(const RunSummary& summary) {
  EndBar();
  std::string lines;
  for (const std::string& line : CompletionLines(summary, DecimalSeparator())) lines += line + '\n';
  WriteText(out_, lines);
  // Every file is new by now: a closed pipe or a full disk loses only the
  // message, and says so where it can.
  if (std::fflush(out_) != 0 || std::ferror(out_)) {
    // errno is taken before ShowWarning, whose writes could change it.
    const int error = errno;
    ShowWarning({MessageCode::completion_not_written, ErrnoFields({}, error)});
  }
  // The folder line goes to err whether or not out failed.
  PrintLine(err_, Localized(TextCode::completion_folder, {.folder = summary.folder.value_or(""),
                                                          .files = WrittenNames(summary)}));
}

void TextProgress::ShowWarning(const Message& warning) {
  EndBar();
  PrintLine(err_, WarningText(warning));
}

void TextProgress::ShowError(const Message& failure) {
  EndBar();
  PrintLine(err_, FailureText(failure));
}

}  // namespace bigindex
