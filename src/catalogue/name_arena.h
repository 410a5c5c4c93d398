#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace bigindex {

// Holds the entry names of one archive in a few large blocks. A name stored
// here stays at its address for the arena's life, also when the arena is
// moved, so entries keep views of their names instead of a heap allocation
// each: an archive of thousands of entries then takes a few dozen bytes an
// entry, which matters because every new page of memory costs a run time.
class NameArena {
 public:
  NameArena() = default;
  NameArena(NameArena&& other) noexcept;
  NameArena& operator=(NameArena&& other) noexcept;

  // A copy of name, owned by the arena.
  std::string_view Store(std::string_view name);

 private:
  static constexpr size_t kBlockBytes = 16 * 1024;

  static std::string_view CopyTo(char* destination, std::string_view name);
  char* NewBlock(size_t bytes);

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  size_t free_bytes_ = 0;
};

}  // namespace bigindex
