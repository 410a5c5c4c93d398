#pragma once

#include <cstdio>
#include <string>

#include "display/progress.h"
#include "platform/terminal_lines.h"

namespace bigindex {

// The terminal display: a live bar on stderr when stderr is a terminal, and
// nothing but the result otherwise. The completion message goes to stdout,
// its carriage return turned into a line break, and a line on stderr names
// the folder and the files written; nothing waits for a key.
class TextProgress final : public Progress {
 public:
  TextProgress(std::FILE* out, std::FILE* err, bool live_bar);

  void SetProgress(int done, int total) override;
  void Show() override;
  void ProcessEvents() override;
  void ShowCompletion(const RunSummary& summary) override;
  void ShowWarning(const Message& warning) override;
  void ShowError(const Message& failure) override;

 private:
  void DrawBar();
  void EndBar();

  std::FILE* out_;
  std::FILE* err_;
  bool live_bar_;
  bool bar_drawn_ = false;
  int done_ = 0;
  int total_ = 1;
};

}  // namespace bigindex
