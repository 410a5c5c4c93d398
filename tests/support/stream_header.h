#pragma once

#include <array>
#include <cstdint>

namespace bigindex::testing {

// The header of a compressed stream whose data unpack to unpacked_size bytes:
// 10 FB, then the size's low three bytes in big-endian order. For the data
// the tests and the sample folders make; the program only reads it.
inline std::array<uint8_t, 5> StreamHeader(uint32_t unpacked_size) {
  return {0x10, 0xFB, uint8_t(unpacked_size >> 16), uint8_t(unpacked_size >> 8),
          uint8_t(unpacked_size)};
}

}  // namespace bigindex::testing
