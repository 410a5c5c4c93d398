#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/options.h"
#include "display/message_box_text.h"

namespace bigindex {
namespace {

TEST(ParseCommandLineTest, ReadingGoesOnPastTheFirstFailure) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<MessageCode> failure;
    Command command;
    bool asks_for_terminal;
  };
  const Case cases[] = {
      {{"--frob", "--json", "--check"}, MessageCode::unknown_option, kCheck, true},
      {{"a", "b", "--list"}, MessageCode::two_folders, kList, true},
      {{"", "--no-window"}, MessageCode::empty_folder_name, kRun, true},
      {{"--check", "--list"}, MessageCode::check_with_list, kCheck, true},
      {{"--", "--json"}, std::nullopt, kRun, false},
      {{"/?", "-h"}, std::nullopt, kRun, false},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
    const std::string line = c.arguments.front();
    EXPECT_EQ(parsed.failure ? std::optional(parsed.failure->code) : std::nullopt, c.failure)
        << line;
    EXPECT_EQ(CommandOf(parsed.line), c.command) << line;
    EXPECT_EQ(AsksForTerminal(parsed.line), c.asks_for_terminal) << line;
  }
}

TEST(SplitWindowsCommandLineTest, ABackslashBeforeAQuoteIsAFoldersLastSeparator) {
  struct Case {
    const char* line;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {R"(bigindex.exe)", {}},
      {R"("C:\Program Files\bigindex.exe" --no-window)", {"--no-window"}},
      {R"(bigindex.exe "C:\Giochi\data\" --no-window)", {"C:\\Giochi\\data\\", "--no-window"}},
      {R"(bigindex.exe --no-window "C:\Giochi\data\")", {"--no-window", "C:\\Giochi\\data\\"}},
      {R"(bigindex.exe --check "C:\Calcio ñ\" )", {"--check", "C:\\Calcio ñ\\"}},
      {"bigindex.exe\t\\\\server\\share\\Giochi\\data   --no-window",
       {"\\\\server\\share\\Giochi\\data", "--no-window"}},
      {R"(bigindex.exe C:\"Giochi vari"\data)", {"C:\\Giochi vari\\data"}},
      {R"(bigindex.exe "" --no-window)", {"", "--no-window"}},
      {R"(bigindex.exe "a" "b\")", {"a", "b\\"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitWindowsCommandLine(c.line), c.arguments) << c.line;
}

TEST(WrapForMessageBoxTest, LinesFitAndLongPathsBreakAfterASeparator) {
  struct Case {
    std::string text;
    size_t columns;
    std::string wrapped;
  };
  const Case cases[] = {
      {"A short sentence.", 60, "A short sentence."},
      {"one two three four", 9, "one two\nthree\nfour"},
      {"Cannot create C:\\Giochi\\Calcio\\data\\fifa.fat: Access is denied.", 20,
       "Cannot create\nC:\\Giochi\\Calcio\\\ndata\\fifa.fat:\nAccess is denied."},
      {"x abcdefghij", 4, "x\nabcd\nefgh\nij"},
      // Characters, not bytes: ñ is two bytes and one column.
      {"ñññ ñ", 5, "ñññ ñ"},
      {"/ñññ/ñññ/ñññ", 9, "/ñññ/ñññ/\nñññ"},
      // Carriage returns are line breaks already; blank lines stay.
      {"first line\r\rthird line", 6, "first\nline\r\rthird\nline"},
      // So are line breaks, each starting the count again: a laid-out text
      // keeps its lines.
      {"Usage: a\n  --b  run\n  --c  show", 11, "Usage: a\n  --b  run\n  --c  show"},
      {"abc def\nghi jkl", 7, "abc def\nghi jkl"},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapForMessageBox(c.text, c.columns), c.wrapped) << c.text;
}

TEST(WrapForMessageBoxTest, TheCompletionKeepsItsFirstLineWhole) {
  EXPECT_EQ(
      WrapCompletionForMessageBox(
          "Rigenerazione fat e bh completata con successo!!!\rTempo impiegato   0,05 secondi.", 25),
      "Rigenerazione fat e bh completata con successo!!!\rTempo impiegato   0,05\nsecondi.");
  EXPECT_EQ(WrapCompletionForMessageBox("Done, no time", 4), "Done, no time");
}

TEST(TerminalTextForBoxTest, LinesBecomeParagraphsAndOptionsKeepTheirOwn) {
  EXPECT_EQ(TerminalTextForBox("Usage: a [X]\n"
                               "       a --b [X]\n"
                               "\n"
                               "Rebuilds the files\n"
                               "of a folder.\n"
                               "\n"
                               "  --b   change nothing:\n"
                               "        say so\n"
                               "  --c   show this\n"
                               "\n"
                               "Exit status: 0,\n"
                               "2 on a failure.\n"),
            "Usage: a [X]\n"
            "       a --b [X]\n"
            "\n"
            "Rebuilds the files of a folder.\n"
            "\n"
            "  --b   change nothing: say so\n"
            "  --c   show this\n"
            "\n"
            "Exit status: 0, 2 on a failure.");
  EXPECT_EQ(TerminalTextForBox("bigindex 1.0.0\n"), "bigindex 1.0.0");
}

}  // namespace
}  // namespace bigindex
