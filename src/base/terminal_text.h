#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bigindex {

// Text that comes from outside the program, such as a path or an option
// typed, made safe to put in a sentence for a terminal: each byte of a
// control character (C0, DEL, and C1, U+0080 to U+009F, two bytes in UTF-8)
// and each byte that is not part of valid UTF-8 is written as \xHH, so that
// nothing moves the cursor, changes colours or starts a new line, and no
// byte is lost. The rest, the backslash of a Windows path too, stays itself.
std::string TerminalSafe(std::string_view text);

// A control character, C0, DEL or C1.
bool IsControlCharacter(char32_t c);

// \xHH, the one escape of a byte.
void AppendByteEscape(std::string& text, uint8_t byte);

// A path for a command a sentence gives as a cure, for a POSIX shell: in
// single quotes, or in $'...' with \xHH escapes when it holds a byte
// TerminalSafe would escape, so that it pastes as one word.
std::string ShellQuoted(std::string_view path);

}  // namespace bigindex
