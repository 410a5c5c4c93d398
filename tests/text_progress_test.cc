#include "app/text_progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace bigindex {
namespace {

std::string Contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += char(c);
  return text;
}

struct Output {
  std::string out;
  std::string err;
};

Output ShowRun(bool live_bar) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  TextProgress progress(out, err, live_bar);
  progress.SetFillWidth(0);
  progress.Show();
  progress.SetFillWidth(3188);
  progress.ProcessEvents();
  progress.SetFillWidth(6376);  // one twip past the track
  progress.ProcessEvents();
  progress.ShowCompletion("first\rsecond");
  Output output{Contents(out), Contents(err)};
  std::fclose(out);
  std::fclose(err);
  return output;
}

TEST(TextProgressTest, LiveBarOnATerminal) {
  const Output output = ShowRun(true);
  EXPECT_EQ(output.out, "first\nsecond\n");
  EXPECT_NE(output.err.find("\r[" + std::string(20, '#') + std::string(20, ' ') + "]  50%"),
            std::string::npos)
      << output.err;
  EXPECT_NE(output.err.find("\r[" + std::string(40, '#') + "] 100%\n"), std::string::npos)
      << output.err;
}

TEST(TextProgressTest, OnlyTheResultOtherwise) {
  const Output output = ShowRun(false);
  EXPECT_EQ(output.out, "first\nsecond\n");
  EXPECT_EQ(output.err, "");
}

}  // namespace
}  // namespace bigindex
