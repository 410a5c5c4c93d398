#pragma once

#include <cstdio>
#include <string>

#include "app/progress.h"

namespace bigindex {

// One line on err: "bigindex: " and the message.
void PrintError(std::FILE* err, const std::string& message);

// The terminal display: a live bar on stderr when stderr is a terminal, and
// nothing but the result otherwise. The completion message goes to stdout,
// its carriage return turned into a line break; nothing waits for a key.
class TextProgress final : public Progress {
 public:
  TextProgress(std::FILE* out, std::FILE* err, bool live_bar);

  void SetFillWidth(float twips) override;
  void Show() override;
  void ProcessEvents() override;
  void ShowCompletion(const std::string& message) override;
  void ShowWarning(const Message& warning) override;
  void ShowError(const Message& failure) override;

 private:
  void DrawBar();
  void EndBar();

  std::FILE* out_;
  std::FILE* err_;
  bool live_bar_;
  bool bar_drawn_ = false;
  float fill_ = 0;
};

}  // namespace bigindex
