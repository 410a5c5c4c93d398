#include "base/terminal_text.h"

#include <gtest/gtest.h>

#include "base/messages.h"
#include "report/message_json.h"

namespace bigindex {
namespace {

struct Case {
  std::string text;
  std::string shown;
};

TEST(TerminalSafeTest, ControlsAndWhatIsNotUtf8AreEscapedByteForByte) {
  const Case cases[] = {
      {"/home/pat/Giochi/data", "/home/pat/Giochi/data"},
      // The backslash of a Windows path stays; so does every printable character.
      {"C:\\Giochi\\Calcio ñ\\data", "C:\\Giochi\\Calcio ñ\\data"},
      {"\xC2\xA0\xF0\x9F\x98\x80", "\xC2\xA0\xF0\x9F\x98\x80"},
      // C0: ESC, BEL, BS, CR, a line break, a tab; DEL.
      {"a\x1B[31mb", "a\\x1B[31mb"},
      {"\a\b\r\n\t", "\\x07\\x08\\x0D\\x0A\\x09"},
      {"x\x7F", "x\\x7F"},
      // C1, U+0080 and U+009B (the terminals' CSI), two bytes each.
      {"\xC2\x80-\xC2\x9B", "\\xC2\\x80-\\xC2\\x9B"},
      // Not UTF-8: a Latin-1 byte, a cut sequence, an overlong form, a surrogate.
      {"caf\xE9", "caf\\xE9"},
      {"\xC3", "\\xC3"},
      {"\xC0\xAF", "\\xC0\\xAF"},
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalSafe(c.text), c.shown) << c.shown;
}

TEST(ShellQuotedTest, APathPastesAsOneWord) {
  const Case cases[] = {
      {"/games/Program Files (x86)/data/fifa.fat", "'/games/Program Files (x86)/data/fifa.fat'"},
      {"/games/it's/fifa.fat", "'/games/it'\\''s/fifa.fat'"},
      {"/games/a\nb", "$'/games/a\\x0Ab'"},
      {"/it's\\\x1B", "$'/it\\'s\\\\\\x1B'"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellQuoted(c.text), c.shown) << c.shown;
}

// Every sentence puts the path escaped, and a cure's command quoted; the
// JSON document keeps the real path, its controls written as \u escapes.
TEST(TerminalSafeTest, SentencesEscapeThePathAndDocumentsKeepIt) {
  const Message message{MessageCode::index_file_mode_read_only,
                        {.file = "/g/a\x1B]0;x\x07\xC2\x9B/fifa.fat"}};
  EXPECT_EQ(
      Render(message),
      "/g/a\\x1B]0;x\\x07\\xC2\\x9B/fifa.fat is read-only, so it cannot be replaced; make it "
      "writable (chmod u+w $'/g/a\\x1B]0;x\\x07\\xC2\\x9B/fifa.fat'), then run bigindex again.");
  EXPECT_EQ(JsonText(FieldsJson(message)),
            R"({"file":"/g/a\u001b]0;x\u0007\u009b/fifa.fat"})");
  const Message listed{MessageCode::virtual_store_copies,
                       {.folder = "/s", .files = {"zdata_01.bh\n", "fifa.fat"}}};
  EXPECT_NE(Render(listed).find("zdata_01.bh\\x0A, fifa.fat"), std::string::npos) << Render(listed);
}

}  // namespace
}  // namespace bigindex
