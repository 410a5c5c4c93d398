// An emulated disk: a FUSE file system that shows FOLDER at MOUNTPOINT and
// makes every read request wait as the chosen disk would serve it. Writes,
// renames and deletions go straight through to FOLDER, untimed, so that a run
// can replace its index files there. On unmount it writes what the disk
// served to FILE (one line: requests, bytes, the most requests in flight at
// once, and from the disk's own timeline the nanoseconds it was busy and the
// seeks) and to stderr. Runs in the foreground until unmounted
// (`fusermount3 -u MOUNTPOINT`) or interrupted.
//
//   bench_slowdisk [--disk PROFILE] [--stats FILE] [--gather N] FOLDER MOUNTPOINT
//
// PROFILE: hdd, sata (the default), nvme, or CHANNELS,MICROSECONDS,MB_PER_S.
// --gather N holds the reads until N of them wait, then serves them as if
// they had arrived together: for tests that must know what reached the disk
// at once.

#define FUSE_USE_VERSION 314
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "disk_layout.h"
#include "disk_model.h"

namespace slowdisk {
namespace {

// The kernel sends at most this many reads ahead at once (hints, read-ahead);
// enough worker threads to hold all of them waiting, and the reads of the
// program's own threads besides.
constexpr unsigned kMaxBackground = 256;
constexpr unsigned kMaxThreads = kMaxBackground + 64;

struct View {
  int folder = -1;  // the shown folder, opened
  std::unique_ptr<Disk> disk;
  DiskLayout layout;
  Counters counters;
};

// What an open file or folder's handle points to.
struct OpenFile {
  int fd;
  uint64_t start;  // the file's first byte on the emulated disk
};

View& TheView() { return *static_cast<View*>(fuse_get_context()->private_data); }

// FUSE hands absolute paths within the mount; the folder's own entries are
// named relative to its descriptor.
const char* Relative(const char* path) { return path[1] == '\0' ? "." : path + 1; }

OpenFile& FileOf(const fuse_file_info* info) { return *reinterpret_cast<OpenFile*>(info->fh); }

int Result(int status) { return status < 0 ? -errno : status; }

void* Init(fuse_conn_info* connection, fuse_config* config) {
  connection->max_background = kMaxBackground;
  connection->congestion_threshold = kMaxBackground * 3 / 4;
  // An open keeps what the kernel cached of the file, as on any disk: a
  // fresh mount starts cold, and a program that opens a file again (the
  // Windows build, for each of its reading threads) does not read it twice.
  config->kernel_cache = 1;
  config->auto_cache = 0;
  // Names and attributes are not the disk's to time: the kernel keeps them
  // once looked up, as a disk's file system keeps its metadata in memory,
  // and every change goes through this view, which updates them. (Wine looks
  // a missing name up several times.)
  config->entry_timeout = config->attr_timeout = config->negative_timeout = 3600;
  return fuse_get_context()->private_data;
}

int GetAttributes(const char* path, struct stat* info, fuse_file_info* file) {
  if (file != nullptr) return Result(::fstat(FileOf(file).fd, info));
  return Result(::fstatat(TheView().folder, Relative(path), info, AT_SYMLINK_NOFOLLOW));
}

int ReadLink(const char* path, char* target, size_t size) {
  const ssize_t length = ::readlinkat(TheView().folder, Relative(path), target, size - 1);
  if (length < 0) return -errno;
  target[length] = '\0';
  return 0;
}

int OpenWith(const char* path, int flags, mode_t mode, fuse_file_info* file) {
  View& view = TheView();
  const int fd = ::openat(view.folder, Relative(path), flags, mode);
  if (fd < 0) return -errno;
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return -error;
  }
  file->fh = reinterpret_cast<uint64_t>(
      new OpenFile{fd, view.layout.StartOf(Relative(path), uint64_t(info.st_size))});
  return 0;
}

int Open(const char* path, fuse_file_info* file) { return OpenWith(path, file->flags, 0, file); }

int Create(const char* path, mode_t mode, fuse_file_info* file) {
  return OpenWith(path, file->flags | O_CREAT, mode, file);
}

// The one timed operation: the bytes are fetched from the folder while the
// disk model counts, then the request waits for the model's finish.
int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
  View& view = TheView();
  const OpenFile& open_file = FileOf(file);
  Request request;
  request.position = open_file.start + uint64_t(offset);
  request.bytes = size;
  request.arrival = Clock::now();
  view.counters.Arrived(size);
  view.disk->Submit(request);
  const ssize_t got = ::pread(open_file.fd, buffer, size, offset);
  const int error = errno;
  view.disk->Complete(request);
  view.counters.Left();
  return got < 0 ? -error : int(got);
}

int Write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* file) {
  const ssize_t put = ::pwrite(FileOf(file).fd, buffer, size, offset);
  return put < 0 ? -errno : int(put);
}

int Flush(const char*, int data_only, fuse_file_info* file) {
  const int fd = FileOf(file).fd;
  return Result(data_only ? ::fdatasync(fd) : ::fsync(fd));
}

int Release(const char*, fuse_file_info* file) {
  OpenFile* open_file = &FileOf(file);
  ::close(open_file->fd);
  delete open_file;
  return 0;
}

int Truncate(const char* path, off_t length, fuse_file_info* file) {
  if (file != nullptr) return Result(::ftruncate(FileOf(file).fd, length));
  const int fd = ::openat(TheView().folder, Relative(path), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return -errno;
  const int status = Result(::ftruncate(fd, length));
  ::close(fd);
  return status;
}

int ChangeMode(const char* path, mode_t mode, fuse_file_info*) {
  return Result(::fchmodat(TheView().folder, Relative(path), mode, 0));
}

int SetTimes(const char* path, const timespec times[2], fuse_file_info*) {
  return Result(::utimensat(TheView().folder, Relative(path), times, AT_SYMLINK_NOFOLLOW));
}

int Rename(const char* from, const char* to, unsigned int flags) {
  const int folder = TheView().folder;
  return Result(::renameat2(folder, Relative(from), folder, Relative(to), flags));
}

int Unlink(const char* path) { return Result(::unlinkat(TheView().folder, Relative(path), 0)); }

int OpenFolder(const char* path, fuse_file_info* file) {
  const int fd = ::openat(TheView().folder, Relative(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -errno;
  file->fh = reinterpret_cast<uint64_t>(new OpenFile{fd, 0});
  return 0;
}

int ReadFolder(const char*, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info* file,
               fuse_readdir_flags) {
  DIR* folder = ::fdopendir(::dup(FileOf(file).fd));
  if (folder == nullptr) return -errno;
  ::rewinddir(folder);
  while (const dirent* entry = ::readdir(folder)) {
    if (fill(buffer, entry->d_name, nullptr, 0, fuse_fill_dir_flags{}) != 0) break;
  }
  ::closedir(folder);
  return 0;
}

int FileSystemStatus(const char*, struct statvfs* status) {
  return Result(::fstatvfs(TheView().folder, status));
}

fuse_operations Operations() {
  fuse_operations operations{};
  operations.init = Init;
  operations.getattr = GetAttributes;
  operations.readlink = ReadLink;
  operations.open = Open;
  operations.create = Create;
  operations.read = Read;
  operations.write = Write;
  operations.fsync = Flush;
  operations.release = Release;
  operations.truncate = Truncate;
  operations.chmod = ChangeMode;
  operations.utimens = SetTimes;
  operations.rename = Rename;
  operations.unlink = Unlink;
  operations.opendir = OpenFolder;
  operations.readdir = ReadFolder;
  operations.fsyncdir = Flush;
  operations.releasedir = Release;
  operations.statfs = FileSystemStatus;
  return operations;
}

struct Options {
  Profile profile = *ParseProfile("sata");
  std::string stats;
  uint64_t gather = 0;  // 0: each read goes to the disk as it comes
  std::string folder;
  std::string mountpoint;
};

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: bench_slowdisk [--disk hdd|sata|nvme|CHANNELS,MICROSECONDS,MB_PER_S]"
               " [--stats FILE] [--gather N] FOLDER MOUNTPOINT\n");
  std::exit(2);
}

Options Parse(int argc, char** argv) {
  Options options;
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--disk") {
      const auto profile = ParseProfile(argv[i + 1]);
      if (!profile) Usage();
      options.profile = *profile;
    } else if (flag == "--stats") {
      options.stats = argv[i + 1];
    } else if (flag == "--gather") {
      const std::string_view count = argv[i + 1];
      const auto [end, error] =
          std::from_chars(count.data(), count.data() + count.size(), options.gather);
      if (error != std::errc() || end != count.data() + count.size() || options.gather == 0) {
        Usage();
      }
    } else {
      Usage();
    }
  }
  if (argc - i != 2) Usage();
  options.folder = argv[i];
  options.mountpoint = argv[i + 1];
  return options;
}

void Report(const Options& options, const Counters& counters, const Timeline& timeline) {
  char line[200];
  std::snprintf(line, sizeof line,
                "requests %llu bytes %llu most_in_flight %llu busy_ns %llu seeks %llu\n",
                static_cast<unsigned long long>(counters.requests.load()),
                static_cast<unsigned long long>(counters.bytes.load()),
                static_cast<unsigned long long>(counters.most_in_flight.load()),
                static_cast<unsigned long long>(timeline.busy.count()),
                static_cast<unsigned long long>(timeline.seeks));
  std::fputs(line, stderr);
  if (options.stats.empty()) return;
  FILE* file = std::fopen(options.stats.c_str(), "w");
  if (file == nullptr || std::fputs(line, file) < 0 || std::fclose(file) != 0) {
    std::fprintf(stderr, "bench_slowdisk: cannot write %s: %s\n", options.stats.c_str(),
                 std::strerror(errno));
  }
}

// Mounts, serves until unmounted, unmounts. Returns the exit status.
int Serve(const Options& options, View& view) {
  const fuse_operations operations = Operations();
  const char* arguments[] = {"bench_slowdisk", "-o", "fsname=slowdisk,subtype=slowdisk"};
  fuse_args args = FUSE_ARGS_INIT(3, const_cast<char**>(arguments));
  fuse* system = fuse_new(&args, &operations, sizeof operations, &view);
  if (system == nullptr) return 1;
  int status = 1;
  if (fuse_mount(system, options.mountpoint.c_str()) == 0) {
    if (fuse_set_signal_handlers(fuse_get_session(system)) == 0) {
      fuse_loop_config* config = fuse_loop_cfg_create();
      fuse_loop_cfg_set_max_threads(config, kMaxThreads);
      status = fuse_loop_mt(system, config) == 0 ? 0 : 1;
      fuse_loop_cfg_destroy(config);
      fuse_remove_signal_handlers(fuse_get_session(system));
    }
    fuse_unmount(system);
  }
  fuse_destroy(system);
  return status;
}

}  // namespace
}  // namespace slowdisk

int main(int argc, char** argv) {
  using namespace slowdisk;
  const Options options = Parse(argc, argv);
  View view;
  view.folder = ::open(options.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (view.folder < 0) {
    std::fprintf(stderr, "bench_slowdisk: cannot open %s: %s\n", options.folder.c_str(),
                 std::strerror(errno));
    return 1;
  }
  view.layout = DiskLayout::Of(view.folder);
  view.disk = MakeDisk(options.profile);
  if (options.gather > 0) view.disk = Gathering(std::move(view.disk), options.gather);
  // Sleeps end when asked, not up to 50 us later (the default slack), which
  // would be most of a modelled latency; and, where allowed, a thread whose
  // sleep ends runs at once instead of waiting for a busy machine's other
  // work, as a disk's completion would not. Both pass to the worker threads.
  ::prctl(PR_SET_TIMERSLACK, 1UL);
  const sched_param lowest_real_time{1};
  ::sched_setscheduler(0, SCHED_FIFO, &lowest_real_time);
  const int status = Serve(options, view);
  Report(options, view.counters, view.disk->Served());
  return status;
}
