#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bigindex::testing {

// Changed copies of a file's bytes, so that a case of a table is one line:
// WithByte(kBh, 11, 3), Resized(archive, 100).

std::vector<uint8_t> WithByte(std::vector<uint8_t> bytes, size_t at, uint8_t value);

// Cut short, or made longer with bytes of no meaning (0xEE).
std::vector<uint8_t> Resized(std::vector<uint8_t> bytes, size_t length);

// The length bytes from byte from on.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t length);

}  // namespace bigindex::testing
