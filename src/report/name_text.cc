/*
 * Converts entry names from Windows-1252 bytes to UTF-8. CharacterOf maps each byte to a code
 * point, and AppendUtf8 encodes it. EscapedName does the same but writes control characters and
 * the backslash as escapes of the original byte. HashText prints a name hash as fixed-width hex.
 */
#include "report/name_text.h"

#include <cstdint>
#include <cstdio>

#include "base/terminal_text.h"

namespace bigindex {
namespace {

// The characters of bytes 0x80 to 0x9F; the rest of the page is Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t CharacterOf(uint8_t byte) {
  // Bytes below 0x80 and from 0xA0 upward keep their value as the code point. Bytes 0x80 to 0x9F
  // index the table, so 0x80 gives kHighControls[0].
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

void AppendUtf8(std::string& text, char32_t c) {
  // One to three bytes are enough, because every code point CharacterOf returns is below 0x10000.
  // For example, 0xE9 becomes 0xC3 0xA9.
  if (c < 0x80) {
    text += char(c);
  } else if (c < 0x800) {
    text += char(0xC0 | c >> 6);
    text += char(0x80 | (c & 0x3F));
  } else {
    text += char(0xE0 | c >> 12);
    text += char(0x80 | (c >> 6 & 0x3F));
    text += char(0x80 | (c & 0x3F));
  }
}

void AppendEscape(std::string& text, uint8_t byte) {
  switch (byte) {
    case '\t':
      text += "\\t";
      return;
    case '\n':
      text += "\\n";
      return;
    case '\r':
      text += "\\r";
      return;
    case '\\':
      text += "\\\\";
      return;
    default:
      // Every other byte is handed to AppendByteEscape.
      AppendByteEscape(text, byte);
  }
}

}  // namespace

std::string Utf8FromWindows1252(std::string_view name) {
  std::string text;
  text.reserve(name.size());
  for (const char byte : name) AppendUtf8(text, CharacterOf(uint8_t(byte)));
  return text;
}

std::string EscapedName(std::string_view name) {
  std::string text;
  text.reserve(name.size());
  for (const char byte : name) {
    const char32_t c = CharacterOf(uint8_t(byte));
    // The test uses the mapped character, but the escape is built from the original byte.
    if (IsControlCharacter(c) || c == '\\') {
      AppendEscape(text, uint8_t(byte));
    } else {
      AppendUtf8(text, c);
    }
  }
  return text;
}

std::string HashText(int32_t hash) {
  char text[11];
  // The value is cast to uint32 first, so a negative hash prints its bits: -1 gives 0xFFFFFFFF.
  // Eleven chars hold "0x", eight digits and the terminator.
  std::snprintf(text, sizeof text, "0x%08X", unsigned(uint32_t(hash)));
  return text;
}

}  // namespace bigindex
