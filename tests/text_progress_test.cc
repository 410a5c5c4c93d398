#include "display/text_progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace bigindex {
namespace {

// The completion of a run of 2 seconds, one line each, in a C locale.
const std::string kCompletion =
    "The fat and bh files were rebuilt successfully!!!\nTime taken   2 seconds.\n";

// The last line on stderr, naming the folder and the files written.
const std::string kWritten =
    "bigindex: Index files written in /games/data: zdata_01.bh, fifa.fat.\n";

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
  progress.SetProgress(0, 2);
  progress.Show();
  progress.SetProgress(1, 2);
  progress.ProcessEvents();
  progress.SetProgress(2, 2);  // the window's fill ends one twip past its track here
  progress.ProcessEvents();
  RunSummary summary;
  summary.seconds = 2;
  summary.folder = "/games/data";
  summary.index_files = {{"zdata_01.bh", 32}, {"fifa.fat", 64}};
  progress.ShowCompletion(summary);
  Output output{Contents(out), Contents(err)};
  std::fclose(out);
  std::fclose(err);
  return output;
}

TEST(TextProgressTest, LiveBarOnATerminal) {
  const Output output = ShowRun(true);
  EXPECT_EQ(output.out, kCompletion);
  EXPECT_NE(output.err.find("\r[" + std::string(20, '#') + std::string(20, ' ') + "]  50%"),
            std::string::npos)
      << output.err;
  EXPECT_TRUE(output.err.ends_with("\r[" + std::string(40, '#') + "] 100%\n" + kWritten))
      << output.err;
}

TEST(TextProgressTest, OnlyTheResultAndTheFolderOtherwise) {
  const Output output = ShowRun(false);
  EXPECT_EQ(output.out, kCompletion);
  EXPECT_EQ(output.err, kWritten);
}

}  // namespace
}  // namespace bigindex
