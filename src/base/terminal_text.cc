#include "base/terminal_text.h"

namespace bigindex {
namespace {

// The length of the valid UTF-8 sequence at the start of text, and its
// character; 0 when the first byte starts none.
struct Sequence {
  size_t length = 0;
  char32_t character = 0;
};

Sequence SequenceAt(std::string_view text) {
  const auto byte = [&](size_t i) { return uint8_t(text[i]); };
  const uint8_t first = byte(0);
  if (first < 0x80) return {1, first};
  const size_t length = first >= 0xC2 && first <= 0xDF   ? 2
                        : first >= 0xE0 && first <= 0xEF ? 3
                        : first >= 0xF0 && first <= 0xF4 ? 4
                                                         : 0;
  if (length == 0 || text.size() < length) return {};
  char32_t c = first & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    c = c << 6 | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and what lies past U+10FFFF are not UTF-8.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < least[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return {};
  return {length, c};
}

// Calls plain(bytes) for each run of bytes that stays as it is and
// escaped(byte) for each byte to escape.
template <class Plain, class Escaped>
void Split(std::string_view text, Plain&& plain, Escaped&& escaped) {
  while (!text.empty()) {
    const Sequence sequence = SequenceAt(text);
    if (sequence.length == 0 || IsControlCharacter(sequence.character)) {
      const size_t length = sequence.length == 0 ? 1 : sequence.length;
      for (size_t i = 0; i < length; ++i) escaped(uint8_t(text[i]));
      text.remove_prefix(length);
    } else {
      plain(text.substr(0, sequence.length));
      text.remove_prefix(sequence.length);
    }
  }
}

}  // namespace

bool IsControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

void AppendByteEscape(std::string& text, uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  text += {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]};
}

std::string TerminalSafe(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  Split(
      text, [&](std::string_view bytes) { safe += bytes; },
      [&](uint8_t byte) { AppendByteEscape(safe, byte); });
  return safe;
}

std::string ShellQuoted(std::string_view path) {
  if (TerminalSafe(path) == path) {
    std::string quoted = "'";
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }
  std::string quoted = "$'";
  Split(
      path,
      [&](std::string_view bytes) {
        for (const char c : bytes) {
          if (c == '\'' || c == '\\') quoted += '\\';
          quoted += c;
        }
      },
      [&](uint8_t byte) { AppendByteEscape(quoted, byte); });
  return quoted + "'";
}

}  // namespace bigindex
