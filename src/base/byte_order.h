#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace bigindex {

// Numbers as the files store them: the archives big-endian, the index files
// partly little-endian. Loads read the bytes given; stores give the bytes of a
// value, keeping its low 24 or 32 bits.

inline uint32_t LoadBigEndian32(std::span<const uint8_t, 4> bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
         uint32_t{bytes[3]};
}

inline uint32_t LoadLittleEndian32(std::span<const uint8_t, 4> bytes) {
  return uint32_t{bytes[3]} << 24 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[1]} << 8 |
         uint32_t{bytes[0]};
}

inline uint32_t LoadBigEndian24(std::span<const uint8_t, 3> bytes) {
  return uint32_t{bytes[0]} << 16 | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]};
}

inline uint32_t LoadLittleEndian24(std::span<const uint8_t, 3> bytes) {
  return uint32_t{bytes[2]} << 16 | uint32_t{bytes[1]} << 8 | uint32_t{bytes[0]};
}

inline std::array<uint8_t, 4> StoreBigEndian32(uint32_t value) {
  return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

inline std::array<uint8_t, 4> StoreLittleEndian32(uint32_t value) {
  return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

inline std::array<uint8_t, 3> StoreLittleEndian24(uint32_t value) {
  return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16)};
}

}  // namespace bigindex
