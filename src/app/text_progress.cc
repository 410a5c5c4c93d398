#include "app/text_progress.h"

#include <algorithm>
#include <string>

#include "app/layout.h"
#include "platform/system.h"

namespace bigindex {
namespace {
constexpr int kBarColumns = 40;
}

void PrintError(std::FILE* err, const std::string& message) {
  WriteText(err, "bigindex: " + message + "\n");
  std::fflush(err);
}

TextProgress::TextProgress(std::FILE* out, std::FILE* err, bool live_bar)
    : out_(out), err_(err), live_bar_(live_bar) {}

void TextProgress::SetFillWidth(float twips) { fill_ = twips; }

void TextProgress::Show() { DrawBar(); }

void TextProgress::ProcessEvents() { DrawBar(); }

void TextProgress::DrawBar() {
  if (!live_bar_) return;
  const float fraction = std::clamp(fill_ / kTrackWidthTwips, 0.0f, 1.0f);
  const int filled = int(fraction * kBarColumns + 0.5f);
  const std::string bar = std::string(filled, '#') + std::string(kBarColumns - filled, ' ');
  std::fprintf(err_, "\r[%s] %3d%%", bar.c_str(), int(fraction * 100 + 0.5f));
  std::fflush(err_);
  bar_drawn_ = true;
}

void TextProgress::EndBar() {
  if (bar_drawn_) std::fputc('\n', err_);
  bar_drawn_ = false;
}

void TextProgress::ShowCompletion(const std::string& message) {
  EndBar();
  std::string lines = message;
  std::replace(lines.begin(), lines.end(), '\r', '\n');
  WriteText(out_, lines + "\n");
  std::fflush(out_);
}

void TextProgress::ShowWarning(const Message& warning) {
  EndBar();
  std::fprintf(err_, "bigindex: warning: %s\n", Render(warning).c_str());
  std::fflush(err_);
}

void TextProgress::ShowError(const Message& failure) {
  EndBar();
  PrintError(err_, Render(failure));
}

}  // namespace bigindex
