#pragma once

#include <string>

namespace bigindex {

// How the run shows itself: a progress bar whose fill widens in twips, and the
// final message. The window and the terminal implement it.
class Progress {
 public:
  virtual ~Progress() = default;

  // The width of the bar's track, in twips.
  virtual float TrackWidth() const = 0;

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
  // say. One or two sentences.
  virtual void ShowWarning(const std::string& message) = 0;

  // A failure that ended the run, as one sentence.
  virtual void ShowError(const std::string& message) = 0;
};

}  // namespace bigindex
