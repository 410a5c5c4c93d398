#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/cached_pages_posix.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/posix_calls.h"
#include "platform/uring_reader_posix.h"

namespace bigindex {
namespace {

[[noreturn]] void ThrowSystemError(const std::string& doing, const std::filesystem::path& path,
                                   int error) {
  throw Error("Cannot " + doing + " " + DisplayPath(path) + ": " + std::strerror(error) + ".");
}

// Closes the descriptor on every path out of a scope.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  ~ScopedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

class PosixRandomAccessFile final : public RandomAccessFile {
 public:
  PosixRandomAccessFile(std::shared_ptr<PosixCalls> calls, std::shared_ptr<ReadRing> ring,
                        std::filesystem::path path, int fd, uint64_t size)
      : calls_(std::move(calls)),
        ring_(std::move(ring)),
        path_(std::move(path)),
        fd_(fd),
        size_(size) {}

  uint64_t Size() const override { return size_; }

  void ReadAt(uint64_t offset, std::span<uint8_t> out) const override {
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t got = calls_->Pread(fd_.get(), out.data() + done, out.size() - done,
                                        static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) ThrowSystemError("read", path_, errno);
      if (got == 0) {
        throw Error("Cannot read " + DisplayPath(path_) +
                    ": the file became shorter while it was being read.");
      }
      done += size_t(got);
    }
  }

  // Through the ring where there is one, else by hinted preads.
  void ReadMany(std::span<const ReadRequest> requests) const override {
    if (requests.empty()) return;
    if (!ring_->Ready()) {
      HintUncached(requests);
      for (const ReadRequest& request : requests) ReadAt(request.offset, request.out);
      return;
    }
    std::vector<int> results(requests.size());
    const int error = ring_->Read(fd_.get(), requests, results);
    if (error != 0) ThrowSystemError("read", path_, -error);
    for (size_t i = 0; i < requests.size(); ++i) FinishRingRead(requests[i], results[i]);
  }

 private:
  // A ring read that came back short or interrupted is finished by ReadAt, so
  // that a file cut short or a failing disk is reported in the same words.
  void FinishRingRead(const ReadRequest& request, int result) const {
    if (result < 0 && result != -EINTR && result != -EAGAIN) {
      ThrowSystemError("read", path_, -result);
    }
    const size_t done = result < 0 ? 0 : size_t(result);
    ReadAt(request.offset + done, request.out.subspan(done));
  }

  // Asks the disk for the pages not cached yet, all at once, so that the reads
  // after it find them fetched in parallel; on a warm cache a hint would cost a
  // system call and fetch nothing. Which pages are cached is asked once per
  // file: asking costs as much as reading a few hundred entries.
  void HintUncached(std::span<const ReadRequest> requests) const {
    if (!cached_) cached_.emplace(fd_.get(), size_);
    for (const ReadRequest& request : requests) {
      if (cached_->Hold(request.offset, request.out.size())) continue;
      ::posix_fadvise(fd_.get(), off_t(request.offset), off_t(request.out.size()),
                      POSIX_FADV_WILLNEED);
    }
  }

  std::shared_ptr<PosixCalls> calls_;
  std::shared_ptr<ReadRing> ring_;
  mutable std::optional<CachedPages> cached_;  // asked by the first hinted batch
  std::filesystem::path path_;
  ScopedFd fd_;
  uint64_t size_;
};

class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(std::shared_ptr<PosixCalls> calls)
      : calls_(std::move(calls)), ring_(std::make_shared<ReadRing>(calls_)) {}

  bool IsFile(const std::filesystem::path& path) override {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }

  TargetState InspectTarget(const std::filesystem::path& path) override {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno == ENOENT) return TargetState::kMissing;
      ThrowSystemError("examine", path, errno);
    }
    if (S_ISLNK(info.st_mode)) return TargetState::kWritable;
    if (!S_ISREG(info.st_mode)) return TargetState::kNotAFile;
    // The mode itself, not access(): as root every file would pass.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return TargetState::kReadOnly;
    return TargetState::kWritable;
  }

  std::unique_ptr<RandomAccessFile> OpenForRead(const std::filesystem::path& path) override {
    const int fd = calls_->Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) ThrowSystemError("open", path, errno);
    ScopedFd owner(fd);
    struct stat info;
    if (::fstat(fd, &info) != 0) ThrowSystemError("examine", path, errno);
    if (!S_ISREG(info.st_mode))
      throw Error("Cannot read " + DisplayPath(path) + ": it is not a file.");
    // Reads jump from entry to entry: read-ahead would fetch pages never used.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    return std::make_unique<PosixRandomAccessFile>(calls_, ring_, path, owner.Release(),
                                                   uint64_t(info.st_size));
  }

  void WriteDurably(const std::filesystem::path& path, std::span<const uint8_t> bytes) override {
    Remove(path);
    ScopedFd fd(
        calls_->Open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0) ThrowSystemError("create", path, errno);
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t put = calls_->Write(fd.get(), bytes.data() + done, bytes.size() - done);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) ThrowSystemError("write", path, errno);
      done += size_t(put);
    }
    if (calls_->Fsync(fd.get()) != 0) ThrowSystemError("flush", path, errno);
    // Some file systems report a failed write only here.
    if (calls_->Close(fd.Release()) != 0) ThrowSystemError("close", path, errno);
  }

  void Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (calls_->Rename(from.c_str(), to.c_str()) != 0) ThrowSystemError("replace", to, errno);
  }

  void Remove(const std::filesystem::path& path) override {
    if (calls_->Unlink(path.c_str()) != 0 && errno != ENOENT) {
      ThrowSystemError("remove", path, errno);
    }
  }

  void SyncFolder(const std::filesystem::path& folder) override {
    ScopedFd fd(calls_->Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (fd.get() < 0) ThrowSystemError("open the folder", folder, errno);
    if (calls_->Fsync(fd.get()) != 0) ThrowSystemError("flush the folder", folder, errno);
  }

 private:
  std::shared_ptr<PosixCalls> calls_;
  std::shared_ptr<ReadRing> ring_;
};

}  // namespace

int PosixCalls::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t PosixCalls::Pread(int fd, void* buffer, size_t count, off_t offset) {
  return ::pread(fd, buffer, count, offset);
}
ssize_t PosixCalls::Write(int fd, const void* buffer, size_t count) {
  return ::write(fd, buffer, count);
}
int PosixCalls::Fsync(int fd) { return ::fsync(fd); }
int PosixCalls::Close(int fd) { return ::close(fd); }
int PosixCalls::Rename(const char* from, const char* to) { return ::rename(from, to); }
int PosixCalls::Unlink(const char* path) { return ::unlink(path); }

std::unique_ptr<FileSystem> NewPosixFileSystem(std::shared_ptr<PosixCalls> calls) {
  return std::make_unique<PosixFileSystem>(std::move(calls));
}

std::unique_ptr<FileSystem> NewDiskFileSystem() {
  return NewPosixFileSystem(std::make_shared<PosixCalls>());
}

std::string DisplayPath(const std::filesystem::path& path) { return path.string(); }

}  // namespace bigindex
