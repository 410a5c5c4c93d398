#pragma once

#include <cstdint>
#include <span>

namespace bigindex {

// The window's pictures, built into the program as BMP files (assets/).
std::span<const uint8_t> BackgroundPicture();  // 532 x 140, 24-bit
std::span<const uint8_t> IconPicture();        // 48 x 48, 32-bit with alpha

}  // namespace bigindex
