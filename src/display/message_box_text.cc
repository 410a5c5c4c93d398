#include "display/message_box_text.h"

#include <algorithm>
#include <vector>

#include "language/language.h"

namespace bigindex {
namespace {

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// Characters, not bytes, of UTF-8 text.
size_t Length(std::string_view text) {
  size_t length = 0;
  for (const char byte : text) length += StartsCharacter(byte) ? 1 : 0;
  return length;
}

// The byte offset of the character after the first count of text.
size_t OffsetAfter(std::string_view text, size_t count) {
  size_t offset = 0;
  for (size_t seen = 0; offset < text.size(); ++offset) {
    if (StartsCharacter(text[offset]) && seen++ == count) break;
  }
  return offset;
}

// A word cut into pieces of at most columns characters, each ending after a
// separator where one lies within it.
std::vector<std::string_view> Pieces(std::string_view word, size_t columns) {
  std::vector<std::string_view> pieces;
  while (Length(word) > columns) {
    const std::string_view head = word.substr(0, OffsetAfter(word, columns));
    const size_t separator = head.find_last_of("\\/");
    const size_t cut =
        separator != std::string_view::npos && separator > 0 ? separator + 1 : head.size();
    pieces.push_back(word.substr(0, cut));
    word.remove_prefix(cut);
  }
  pieces.push_back(word);
  return pieces;
}

// A line that fits stays as it is, its spaces and all.
std::string WrapLine(std::string_view text, size_t columns) {
  if (Length(text) <= columns) return std::string(text);
  std::string wrapped;
  size_t line = 0;  // characters on the last line so far
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(' ', start), text.size());
    const std::vector<std::string_view> pieces = Pieces(text.substr(start, end - start), columns);
    for (size_t i = 0; i < pieces.size(); ++i) {
      const size_t length = Length(pieces[i]);
      if (i == 0 && line > 0 && line + 1 + length <= columns) {
        wrapped += ' ';
        ++line;
      } else if (line > 0) {
        wrapped += '\n';
        line = 0;
      }
      wrapped += pieces[i];
      line += length;
    }
    start = end + 1;
  }
  return wrapped;
}

}  // namespace

std::string BoxLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (&line == &lines.front() ? "" : "\r") + line;
  return text;
}

std::string WrapForMessageBox(std::string_view text, size_t columns) {
  std::string wrapped;
  for (size_t start = 0;;) {
    const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    wrapped += WrapLine(text.substr(start, end - start), columns);
    if (end == text.size()) return wrapped;
    wrapped += text[end];
    start = end + 1;
  }
}

std::string WrapCompletionForMessageBox(std::string_view message, size_t columns) {
  const size_t end = message.find('\r');
  if (end == std::string_view::npos) return std::string(message);
  return std::string(message.substr(0, end + 1)) +
         WrapForMessageBox(message.substr(end + 1), columns);
}

std::string WarningBoxText(const Message& warning) {
  return Localized(warning) + "\r\r" + Localized(TextCode::warning_box_goes_on);
}

std::string TerminalTextForBox(std::string_view text) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  std::string paragraphs;
  bool first = true;
  bool after_break = false;
  bool after_indented = false;
  bool in_option = false;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const bool indented = line.starts_with(' ');
    const bool option = line.starts_with("  -");
    const bool goes_on = !first && !after_break && !line.empty() && !option &&
                         (indented ? in_option : !after_indented);
    if (goes_on) {
      paragraphs += ' ';
      paragraphs += line.substr(line.find_first_not_of(' '));
    } else {
      if (!first) paragraphs += '\n';
      paragraphs += line;
    }
    if (option) in_option = true;
    if (!indented) in_option = false;
    first = false;
    after_break = line.empty();
    after_indented = indented;
  }
  return paragraphs;
}

}  // namespace bigindex
