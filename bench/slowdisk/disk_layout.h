#pragma once

// Where each file of the shown folder lies on the emulated disk, which only a
// spinning disk cares about: the files that are there at the start one after
// another in name order (as a generator writing them in turn would leave
// them), each file made later after the last.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace slowdisk {

class DiskLayout {
 public:
  // The layout of the regular files of an open folder.
  static DiskLayout Of(int folder);

  // The disk position of the file's first byte; a file not seen before is
  // placed after everything else, with room for `size` bytes.
  uint64_t StartOf(const std::string& name, uint64_t size);

 private:
  std::unique_ptr<std::mutex> mutex_ = std::make_unique<std::mutex>();
  std::map<std::string, uint64_t> starts_;
  uint64_t end_ = 0;
};

}  // namespace slowdisk
