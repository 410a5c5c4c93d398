// The least work that regenerating a data folder's index files can take: per
// archive, the 16-byte header, the directory and the first bytes of every
// examined entry's data are read; then index files of the right sizes are
// written the safe way (a temporary file each, flushed, renamed, then the
// folder flushed). Nothing is decoded beyond what finding those bytes needs.
// This is the floor bigindex is measured against.
//
//   bench_limit FOLDER [--read-only] [--heads ring|resident|hinted|in-order]
//
// --heads: how the entries' first bytes are read, in file order each time.
// ring (the default, the fastest here) submits them through io_uring, up to
// 256 reads a system call: cached pages are copied without a call each, the
// others fetched by the disk in parallel. Where the system refuses a ring,
// resident is taken instead, and said on stderr. resident first asks the
// kernel for the pages not cached yet, all at once, then reads each with a
// pread; hinted asks for every page, cached or not, a system call each;
// in-order asks for none and waits for each page in turn.
// Prints the archives, entries, examined entries and directory bytes seen.

#include <fcntl.h>
#include <liburing.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_order.h"
#include "check.h"

namespace {

constexpr uint64_t kDirectoryStart = 16;
constexpr uint64_t kHeadBytes = 5;  // signature and unpacked size

// Reads submitted to the ring per system call.
constexpr unsigned kRingReads = 256;
// The most kernel threads that carry out reads which must wait for the disk
// (on file systems that cannot start them without blocking, FUSE among them):
// as many as bigindex allows its own ring.
constexpr unsigned kRingWorkers = 64;

enum class Heads { kInOrder, kHinted, kResident, kRing };

struct Options {
  std::filesystem::path folder;
  bool read_only = false;
  Heads heads = Heads::kRing;
};

struct Totals {
  uint64_t archives = 0;
  uint64_t entries = 0;
  uint64_t examined = 0;
  uint64_t directory_bytes = 0;
};

uint32_t BigEndian32At(const uint8_t* p) {
  return bigindex::LoadBigEndian32(std::span<const uint8_t, 4>(p, 4));
}

void ReadAt(int fd, uint64_t offset, uint8_t* out, uint64_t length) {
  while (length > 0) {
    const ssize_t got = ::pread(fd, out, length, off_t(offset));
    Check(got > 0, "read");
    offset += uint64_t(got), out += got, length -= uint64_t(got);
  }
}

bool IsExamined(uint32_t size, std::string_view name) {
  return size != 0 && name != "setplays.big" && name != "script.bin";
}

// Reads the directory of count records from byte 16 in as few reads as the
// records' lengths allow, and collects the data offsets of examined entries.
// Returns the directory's length in bytes.
uint64_t ReadDirectory(int fd, uint64_t file_size, uint32_t count, std::vector<uint64_t>& heads) {
  std::vector<uint8_t> bytes;
  uint64_t parsed = 0;  // bytes of whole records decoded
  uint32_t records = 0;
  while (records < count) {
    // What the remaining records take if they are as long as the ones so far.
    const uint64_t mean = records == 0 ? 9 : (parsed + records - 1) / records;
    uint64_t want = parsed + mean * (count - records);
    want = std::max<uint64_t>(want, bytes.size() + 4096);  // a record longer than the mean
    want = std::min(want, file_size - kDirectoryStart);
    Check(want > bytes.size(), "directory runs past the end of the file");
    const uint64_t had = bytes.size();
    bytes.resize(want);
    ReadAt(fd, kDirectoryStart + had, bytes.data() + had, want - had);
    for (; records < count; ++records) {
      if (parsed + 9 > bytes.size()) break;
      const auto name_start = bytes.begin() + std::ptrdiff_t(parsed + 8);
      const auto zero = std::find(name_start, bytes.end(), uint8_t{0});
      if (zero == bytes.end()) break;
      const uint32_t size = BigEndian32At(&bytes[parsed + 4]);
      const std::string_view name(reinterpret_cast<const char*>(&*name_start),
                                  size_t(zero - name_start));
      if (IsExamined(size, name)) heads.push_back(BigEndian32At(&bytes[parsed]));
      parsed = uint64_t(zero - bytes.begin()) + 1;
    }
  }
  return parsed;
}

// Which pages of the file are in the page cache, one byte per page.
std::vector<unsigned char> ResidentPages(int fd, uint64_t file_size) {
  const long page = ::sysconf(_SC_PAGESIZE);
  std::vector<unsigned char> resident((file_size + uint64_t(page) - 1) / uint64_t(page));
  void* map = ::mmap(nullptr, file_size, PROT_READ, MAP_SHARED, fd, 0);
  Check(map != MAP_FAILED, "map");
  Check(::mincore(map, file_size, resident.data()) == 0, "mincore");
  ::munmap(map, file_size);
  return resident;
}

bool IsResident(const std::vector<unsigned char>& resident, uint64_t head, uint64_t length) {
  const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
  for (uint64_t p = head / page; p <= (head + length - 1) / page; ++p) {
    if (!(resident[p] & 1)) return false;
  }
  return true;
}

// Reads the heads in batches of kRingReads, each submitted and waited for by
// one system call.
void ReadHeadsThroughRing(io_uring& ring, int fd, std::span<const uint64_t> heads,
                          uint64_t file_size) {
  uint8_t head_bytes[kRingReads][kHeadBytes];
  for (size_t start = 0; start < heads.size(); start += kRingReads) {
    const auto batch = heads.subspan(start, std::min<size_t>(kRingReads, heads.size() - start));
    for (size_t i = 0; i < batch.size(); ++i) {
      io_uring_sqe* sqe = ::io_uring_get_sqe(&ring);
      const auto length = unsigned(std::min(kHeadBytes, file_size - batch[i]));
      ::io_uring_prep_read(sqe, fd, head_bytes[i], length, batch[i]);
      ::io_uring_sqe_set_data64(sqe, length);
    }
    const int submitted = ::io_uring_submit_and_wait(&ring, unsigned(batch.size()));
    errno = -submitted;
    Check(submitted == int(batch.size()), "submit reads");
    for (size_t done = 0; done < batch.size(); ++done) {
      io_uring_cqe* cqe = nullptr;
      const int waited = ::io_uring_wait_cqe(&ring, &cqe);  // complete: no system call
      errno = waited < 0 ? -waited : (cqe->res < 0 ? -cqe->res : EIO);
      Check(waited == 0 && cqe->res == int(::io_uring_cqe_get_data64(cqe)), "read");
      ::io_uring_cqe_seen(&ring, cqe);
    }
  }
}

void ReadHeads(int fd, uint64_t file_size, std::vector<uint64_t>& heads, Heads pattern,
               io_uring& ring) {
  std::sort(heads.begin(), heads.end());
  for (const uint64_t head : heads) Check(head < file_size, "entry data past the end of the file");
  if (pattern == Heads::kRing) return ReadHeadsThroughRing(ring, fd, heads, file_size);
  auto length = [&](uint64_t head) { return std::min(kHeadBytes, file_size - head); };
  std::vector<unsigned char> resident;
  if (pattern == Heads::kResident) resident = ResidentPages(fd, file_size);
  for (const uint64_t head : heads) {
    if (pattern == Heads::kHinted ||
        (pattern == Heads::kResident && !IsResident(resident, head, length(head)))) {
      ::posix_fadvise(fd, off_t(head), off_t(length(head)), POSIX_FADV_WILLNEED);
    }
  }
  uint8_t head_bytes[kHeadBytes];
  for (const uint64_t head : heads) ReadAt(fd, head, head_bytes, length(head));
}

// Reads what a run must read of one archive; returns its entry count.
uint32_t ReadArchive(const std::filesystem::path& path, int fd, const Options& options,
                     io_uring& ring, Totals& totals) {
  struct stat info;
  Check(::fstat(fd, &info) == 0, "examine " + path.string());
  const uint64_t file_size = uint64_t(info.st_size);
  if (file_size < 12) return 0;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  uint8_t header[12];
  ReadAt(fd, 0, header, sizeof header);
  const uint32_t count = BigEndian32At(header + 8);
  std::vector<uint64_t> heads;
  totals.directory_bytes += ReadDirectory(fd, file_size, count, heads);
  totals.examined += heads.size();
  ReadHeads(fd, file_size, heads, options.heads, ring);
  return count;
}

void WriteTemporary(const std::filesystem::path& path, uint64_t length) {
  const std::vector<uint8_t> zeros(length);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Check(fd >= 0, "create " + path.string());
  Check(::write(fd, zeros.data(), zeros.size()) == ssize_t(zeros.size()), "write " + path.string());
  Check(::fsync(fd) == 0, "flush " + path.string());
  Check(::close(fd) == 0, "close " + path.string());
}

// Writes each index file to a temporary file, flushed; renames them all over
// their targets; flushes the folder.
void ReplaceIndexFiles(const std::filesystem::path& folder,
                       const std::vector<std::pair<std::string, uint64_t>>& files) {
  for (const auto& [name, length] : files) WriteTemporary(folder / (name + ".tmp"), length);
  for (const auto& [name, length] : files) {
    Check(::rename((folder / (name + ".tmp")).c_str(), (folder / name).c_str()) == 0,
          "rename " + name);
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Check(fd >= 0 && ::fsync(fd) == 0, "flush " + folder.string());
  ::close(fd);
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: bench_limit FOLDER [--read-only] [--heads ring|resident|hinted|in-order]\n");
  std::exit(2);
}

Options Parse(int argc, char** argv) {
  Options options;
  if (argc < 2) Usage();
  options.folder = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (flag == "--read-only") {
      options.read_only = true;
    } else if (flag == "--heads" && i + 1 < argc) {
      const std::string_view pattern = argv[++i];
      if (pattern == "in-order") {
        options.heads = Heads::kInOrder;
      } else if (pattern == "hinted") {
        options.heads = Heads::kHinted;
      } else if (pattern == "resident") {
        options.heads = Heads::kResident;
      } else if (pattern == "ring") {
        options.heads = Heads::kRing;
      } else {
        Usage();
      }
    } else {
      Usage();
    }
  }
  return options;
}

// Sets the ring up for --heads ring; where the system refuses one (a
// container's seccomp filter, an old kernel), falls back to resident.
void SetUpRing(Options& options, io_uring& ring) {
  if (options.heads != Heads::kRing) return;
  const int result = ::io_uring_queue_init(kRingReads, &ring, 0);
  if (result == 0) {
    unsigned workers[2] = {kRingWorkers, 0};
    ::io_uring_register_iowq_max_workers(&ring, workers);
    return;
  }
  std::fprintf(stderr,
               "bench_limit: io_uring refused (%s); reading the heads as --heads resident\n",
               std::strerror(-result));
  options.heads = Heads::kResident;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = Parse(argc, argv);
  io_uring ring{};
  SetUpRing(options, ring);
  Totals totals;
  std::vector<std::pair<std::string, uint64_t>> index_files;
  for (int slot = 1; slot <= 98; ++slot) {
    char name[32];
    std::snprintf(name, sizeof name, "zdata_%02d.", slot);
    const std::filesystem::path path = options.folder / (std::string(name) + "big");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) continue;
    Check(fd >= 0, "open " + path.string());
    const uint32_t count = ReadArchive(path, fd, options, ring, totals);
    ::close(fd);
    ++totals.archives;
    totals.entries += count;
    index_files.emplace_back(std::string(name) + "bh", 16 + 8 * uint64_t(count));
  }
  index_files.emplace_back("fifa.fat", 1612 + 12 * totals.entries);
  if (!options.read_only) ReplaceIndexFiles(options.folder, index_files);
  std::printf("archives %llu entries %llu examined %llu directory_bytes %llu\n",
              static_cast<unsigned long long>(totals.archives),
              static_cast<unsigned long long>(totals.entries),
              static_cast<unsigned long long>(totals.examined),
              static_cast<unsigned long long>(totals.directory_bytes));
  return 0;
}
