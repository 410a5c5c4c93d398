#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bigindex {

// Entry names are bytes in the game's 8-bit code page, Windows-1252. The five
// bytes it leaves undefined stand for the control characters of the same
// number, as Windows converts them, so that every name comes back whole.

// The name as UTF-8 text, for a JSON string.
std::string Utf8FromWindows1252(std::string_view name);

// The name as UTF-8 text for a line of its own: a tab, a line break or any
// other control character, and the backslash, are written as escapes (\t, \n,
// \r, \\, \xHH), so that the name stays one field and no byte is lost.
std::string EscapedName(std::string_view name);

// A name hash as the notes and the entry list write it: 0x and 8 hex digits.
std::string HashText(int32_t hash);

}  // namespace bigindex
