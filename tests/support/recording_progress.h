#pragma once

#include <gtest/gtest.h>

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
  // Every message a run shows has each field its sentence names.
  void ShowWarning(const Message& warning) override {
    ExpectWhole(warning);
    std::this_thread::sleep_for(warning_open);
    warnings.push_back(Render(warning));
    warning_messages.push_back(warning);
  }
  void ShowError(const Message& message) override {
    ExpectWhole(message);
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

 private:
  static void ExpectWhole(const Message& message) {
    EXPECT_EQ(MissingFields(message), std::vector<std::string>{}) << Render(message);
  }
};

}  // namespace bigindex::testing
