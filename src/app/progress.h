#pragma once

#include <cstdint>
#include <string>

#include "base/messages.h"

namespace bigindex {

// How the run shows itself: a progress bar whose fill widens in twips along a
// track kTrackWidthTwips wide (app/layout.h), and the final message. The
// window and the terminal implement it.
class Progress {
 public:
  virtual ~Progress() = default;

  // Sets the width of the fill, in twips; it may pass the track's.
  virtual void SetFillWidth(float twips) = 0;

  // Puts the display on screen and paints it at once, without waiting.
  virtual void Show() = 0;

  // Handles pending display events, which repaints the fill.
  virtual void ProcessEvents() = 0;

  // The completion message; a carriage return separates its two lines. Waits
  // until the user has read it where the display is interactive.
  virtual void ShowCompletion(const std::string& message) = 0;

  // What the user should know of a run that went on: an archive cut short,
  // say. Its sentence is one or two sentences long.
  virtual void ShowWarning(const Message& warning) = 0;

  // A failure that ended the run; its sentence is one sentence.
  virtual void ShowError(const Message& failure) = 0;
};

// The fill's growth per step: the track's width shared among the archives and
// fifa.fat, rounded to the nearest twip, halves going to the even one.
int32_t ProgressStep(float track_width, int archive_count);

}  // namespace bigindex
