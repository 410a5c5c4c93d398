#include "catalogue/name_arena.h"

#include <algorithm>
#include <utility>

namespace bigindex {

NameArena::NameArena(NameArena&& other) noexcept { *this = std::move(other); }

NameArena& NameArena::operator=(NameArena&& other) noexcept {
  if (this == &other) return *this;
  blocks_ = std::move(other.blocks_);
  free_ = std::exchange(other.free_, nullptr);
  free_bytes_ = std::exchange(other.free_bytes_, 0);
  other.blocks_.clear();
  return *this;
}

std::string_view NameArena::Store(std::string_view name) {
  if (name.empty()) return {};
  // A long name gets a block of its own, so that the current block's free
  // bytes are not thrown away for it.
  if (name.size() > kBlockBytes / 4) return CopyTo(NewBlock(name.size()), name);
  if (name.size() > free_bytes_) {
    free_ = NewBlock(kBlockBytes);
    free_bytes_ = kBlockBytes;
  }
  const std::string_view stored = CopyTo(free_, name);
  free_ += name.size();
  free_bytes_ -= name.size();
  return stored;
}

std::string_view NameArena::CopyTo(char* destination, std::string_view name) {
  std::copy(name.begin(), name.end(), destination);
  return {destination, name.size()};
}

char* NameArena::NewBlock(size_t bytes) {
  blocks_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
  return blocks_.back().get();
}

}  // namespace bigindex
