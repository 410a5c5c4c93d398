#pragma once

#include <string>
#include <vector>

#include "app/progress.h"
#include "app/window_geometry.h"

namespace bigindex::testing {

// Records what the run shows; its progress as the window's fill, in twips.
class RecordingProgress final : public Progress {
 public:
  void SetProgress(int done, int total) override { fills.push_back(FillTwips(done, total)); }
  void Show() override { ++shown; }
  void ProcessEvents() override { ++events; }
  void ShowCompletion(const std::string& message) override { completion = message; }
  void ShowWarning(const std::string& message) override { warnings.push_back(message); }
  void ShowError(const std::string& message) override { error = message; }

  std::vector<float> fills;
  int shown = 0;
  int events = 0;
  std::string completion;
  std::vector<std::string> warnings;
  std::string error;
};

}  // namespace bigindex::testing
