// Reads every byte of every archive of a folder once, in large sequential
// reads into one reused buffer: what any design that loads archives whole
// cannot avoid paying.
//
//   bench_read_all FOLDER

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "check.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_read_all FOLDER\n");
    return 2;
  }
  std::vector<char> buffer(1 << 20);
  uint64_t total = 0;
  for (int slot = 1; slot <= 98; ++slot) {
    char name[32];
    std::snprintf(name, sizeof name, "zdata_%02d.big", slot);
    const std::filesystem::path path = std::filesystem::path(argv[1]) / name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) continue;
    Check(fd >= 0, "open " + path.string());
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) != 0;
         total += uint64_t(got)) {
      Check(got > 0, "read " + path.string());
    }
    ::close(fd);
  }
  std::printf("%llu bytes read\n", static_cast<unsigned long long>(total));
  return 0;
}
