#include "disk_layout.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace slowdisk {
namespace {

// Each file starts on a boundary of this many bytes.
constexpr uint64_t kAlignment = 1 << 20;

}  // namespace

DiskLayout DiskLayout::Of(int folder) {
  DiskLayout layout;
  std::map<std::string, uint64_t> sizes;
  if (DIR* listing = ::fdopendir(::dup(folder))) {
    while (const dirent* entry = ::readdir(listing)) {
      struct stat info;
      if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISREG(info.st_mode)) {
        sizes.emplace(entry->d_name, uint64_t(info.st_size));
      }
    }
    ::closedir(listing);
  }
  for (const auto& [name, size] : sizes) layout.StartOf(name, size);
  return layout;
}

uint64_t DiskLayout::StartOf(const std::string& name, uint64_t size) {
  const std::lock_guard lock(*mutex_);
  const auto [place, added] = starts_.emplace(name, end_);
  if (added) end_ += std::max<uint64_t>(1, (size + kAlignment - 1) / kAlignment) * kAlignment;
  return place->second;
}

}  // namespace slowdisk
