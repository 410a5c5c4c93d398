#include "platform/cached_pages_posix.h"

#include <sys/mman.h>
#include <unistd.h>

namespace bigindex {

CachedPages::CachedPages(int fd, uint64_t file_size)
    : page_size_(uint64_t(::sysconf(_SC_PAGESIZE))) {
  if (file_size == 0) return;
  // The mapping is only asked about, never touched, so it reads nothing.
  void* map = ::mmap(nullptr, file_size, PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return;
  pages_.resize((file_size + page_size_ - 1) / page_size_);
  if (::mincore(map, file_size, pages_.data()) != 0) pages_.clear();
  ::munmap(map, file_size);
}

bool CachedPages::AllCached(uint64_t offset, uint64_t length) const {
  if (length == 0) return true;
  const uint64_t last = (offset + length - 1) / page_size_;
  if (last >= pages_.size()) return false;
  for (uint64_t page = offset / page_size_; page <= last; ++page) {
    if ((pages_[page] & 1) == 0) return false;
  }
  return true;
}

}  // namespace bigindex
