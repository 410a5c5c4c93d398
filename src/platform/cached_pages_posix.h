#pragma once

#include <cstdint>
#include <vector>

namespace bigindex {

// Which pages of an open file are in the page cache, as the system reported
// them when this was made. When the system cannot tell, none is.
class CachedPages {
 public:
  CachedPages(int fd, uint64_t file_size);

  // True when every page of [offset, offset + length) was cached.
  bool AllCached(uint64_t offset, uint64_t length) const;

 private:
  uint64_t page_size_;
  std::vector<unsigned char> pages_;  // bit 0 set: cached
};

}  // namespace bigindex
