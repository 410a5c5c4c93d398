#pragma once

#include <string>

#include "base/messages.h"
#include "display/run_summary.h"

namespace bigindex {

// How the run shows itself: how far it has come, and the final message. The
// window and the terminal implement it, each in its own units.
class Progress {
 public:
  virtual ~Progress() = default;

  // The run has done `done` of its `total` steps: one per archive, and one
  // for fifa.fat. 0 of any total empties the bar.
  virtual void SetProgress(int done, int total) = 0;

  // Puts the display on screen and paints it at once, without waiting.
  virtual void Show() = 0;

  // Handles pending display events, which repaints the fill.
  virtual void ProcessEvents() = 0;

  // The end of a run that rebuilt every file (CompletionLines). Waits until
  // the user has read it where the display is interactive.
  virtual void ShowCompletion(const RunSummary& summary) = 0;

  // What the user should know of a run that went on: an archive cut short,
  // say. Its sentence is one or two sentences long.
  virtual void ShowWarning(const Message& warning) = 0;

  // A failure that ended the run; its sentence is one sentence.
  virtual void ShowError(const Message& failure) = 0;
};

}  // namespace bigindex
