#pragma once

#include <cassert>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "base/byte_order.h"

namespace bigindex {

// An index file's image, built front to back into a buffer sized in advance.
class ByteImage {
 public:
  explicit ByteImage(size_t length) : length_(length) { bytes_.reserve(length); }

  void Append(std::span<const uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void Append(std::initializer_list<uint8_t> bytes) {
    Append(std::span(bytes.begin(), bytes.size()));
  }

  void AppendLittleEndian32(uint32_t value) { Append(StoreLittleEndian32(value)); }
  void AppendBigEndian32(uint32_t value) { Append(StoreBigEndian32(value)); }

  // REQUIRES: exactly the announced length has been appended.
  std::vector<uint8_t> Finish() {
    assert(bytes_.size() == length_);
    return std::move(bytes_);
  }

 private:
  [[maybe_unused]] size_t length_;  // checked by assertions only
  std::vector<uint8_t> bytes_;
};

}  // namespace bigindex
