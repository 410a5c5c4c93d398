// Writes, for scripts/update-po, each message's meaning (the column of
// messages.cc that the README lists) as the translators' note of its
// sentence, in a form xgettext reads: a comment, then the call that
// texts_for_xgettext.cc makes for it.
#include <cstdio>
#include <string>
#include <string_view>

#include "base/messages.h"

namespace {

// text as a C++ string literal.
std::string Literal(std::string_view text) {
  std::string literal = "\"";
  for (const char c : text) {
    if (c == '\n') {
      literal += "\\n";
    } else {
      if (c == '"' || c == '\\') literal += '\\';
      literal += c;
    }
  }
  return literal + '"';
}

}  // namespace

int main() {
  using namespace bigindex;
  for (const MessageCode code : AllMessageCodes()) {
    if (KindOf(code) == MessageKind::kNote || KindOf(code) == MessageKind::kPhrase) continue;
    std::printf("/* Meaning: %s. */\nText(\"%s\", %s);\n", std::string(Meaning(code)).c_str(),
                std::string(CodeName(code)).c_str(), Literal(English(code)).c_str());
  }
}
