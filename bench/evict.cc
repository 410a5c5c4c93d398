// Drops the files of a folder from the page cache, so that the next run reads
// them from the disk. Dirty pages are written out first: only clean pages can
// be dropped.
//
//   bench_evict FOLDER

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "check.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_evict FOLDER\n");
    return 2;
  }
  for (const auto& item : std::filesystem::directory_iterator(argv[1])) {
    if (!item.is_regular_file()) continue;
    const std::string path = item.path().string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    Check(fd >= 0, "open " + path);
    Check(::fdatasync(fd) == 0, "flush " + path);
    errno = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    Check(errno == 0, "evict " + path);
    ::close(fd);
  }
  return 0;
}
