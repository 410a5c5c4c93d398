#include "support/byte_edits.h"

namespace bigindex::testing {

std::vector<uint8_t> WithByte(std::vector<uint8_t> bytes, size_t at, uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

std::vector<uint8_t> Resized(std::vector<uint8_t> bytes, size_t length) {
  bytes.resize(length, 0xEE);
  return bytes;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t length) {
  const auto start = bytes.begin() + std::ptrdiff_t(from);
  return std::vector<uint8_t>(start, start + std::ptrdiff_t(length));
}

}  // namespace bigindex::testing
