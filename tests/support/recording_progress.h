#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "display/completion_text.h"
#include "display/message_box_text.h"
#include "display/progress.h"
#include "display/window_geometry.h"

namespace bigindex::testing {

// Records what the run shows; its progress as the window's fill, in twips.
class RecordingProgress final : public Progress {
 public:
  void SetProgress(int done, int total) override { fills.push_back(FillTwips(done, total)); }
  void Show() override { ++shown; }
  void ProcessEvents() override { ++events; }
  void ShowCompletion(const RunSummary& summary) override {
    completion = BoxLines(CompletionLines(summary, '.'));
  }
  void ShowWarning(const Message& warning) override {
    std::this_thread::sleep_for(warning_open);
    warnings.push_back(Render(warning));
    warning_messages.push_back(warning);
  }
  void ShowError(const Message& message) override {
    error = Render(message);
    failure = message;
  }

  // How long each warning's box stays open, as a player would leave it.
  std::chrono::milliseconds warning_open{};

  std::vector<float> fills;
  int shown = 0;
  int events = 0;
  std::string completion;             // as a box shows it
  std::vector<std::string> warnings;  // their sentences
  std::vector<Message> warning_messages;
  std::string error;  // its sentence
  Message failure;
};

}  // namespace bigindex::testing
