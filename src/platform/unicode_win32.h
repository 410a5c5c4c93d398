#pragma once

// Windows only: the boundary between the Windows API's UTF-16 text and the
// UTF-8 that the rest of the program speaks. Keeps windows.h to itself.

#include <string>
#include <string_view>

namespace bigindex {

// Invalid sequences (an unpaired surrogate, a stray byte) become U+FFFD.
std::string Utf8FromWide(std::wstring_view text);
std::wstring WideFromUtf8(std::string_view text);

}  // namespace bigindex
