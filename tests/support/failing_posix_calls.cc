#include "support/failing_posix_calls.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

namespace bigindex::testing {
namespace {

// Small enough that an index file takes several writes.
constexpr size_t kMostBytesPerCall = 512;

}  // namespace

std::string FailingPosixCalls::KindName(Kind kind) {
  static const char* const kNames[] = {"open",   "read",  "write",  "flush",      "close",
                                       "rename", "link",  "delete", "stat",       "lstat",
                                       "fstat",  "chmod", "chown",  "attributes", "flags",
                                       "access", "lock",  "list",   "ring submit"};
  return kNames[kind];
}

int FailingPosixCalls::FailureErrno(Kind kind) { return kind == kWrite ? ENOSPC : EIO; }

void FailingPosixCalls::FailCall(Kind kind, int n, int times) {
  fail_kind_ = kind;
  fail_at_ = n;
  fail_until_ = n + times - 1;
}

bool FailingPosixCalls::Fails(Kind kind) {
  ++calls_[kind];
  if (kind != fail_kind_ || calls_[kind] < fail_at_ || calls_[kind] > fail_until_) return false;
  if (!failed_) renames_before_failure_ = calls_[kRename] - (kind == kRename ? 1 : 0);
  failed_ = true;
  errno = failure_errno_ != 0 ? failure_errno_ : FailureErrno(kind);
  return true;
}

std::string FailingPosixCalls::PathOf(int fd) const {
  const auto found = open_paths_.find(fd);
  return found == open_paths_.end() ? "" : found->second;
}

int FailingPosixCalls::Open(const char* path, int flags, mode_t mode) {
  if (Fails(kOpen)) return -1;
  const int fd = PosixCalls::Open(path, flags, mode);
  if (fd >= 0) open_paths_[fd] = path;
  if (fd >= 0 && (flags & O_CREAT)) Record(kOpen, path);
  return fd;
}

ssize_t FailingPosixCalls::Pread(int fd, void* buffer, size_t count, off_t offset) {
  if (Fails(kRead)) return -1;
  return PosixCalls::Pread(fd, buffer, std::min(count, kMostBytesPerCall), offset);
}

ssize_t FailingPosixCalls::Write(int fd, const void* buffer, size_t count) {
  if (Fails(kWrite)) return -1;
  Record(kWrite, PathOf(fd));
  return PosixCalls::Write(fd, buffer, std::min(count, kMostBytesPerCall));
}

int FailingPosixCalls::Fsync(int fd) {
  if (Fails(kFlush)) return -1;
  Record(kFlush, PathOf(fd));
  return PosixCalls::Fsync(fd);
}

int FailingPosixCalls::Close(int fd) {
  // A failed close still releases the descriptor, as the system's does.
  const bool fails = Fails(kClose);
  Record(kClose, PathOf(fd));
  open_paths_.erase(fd);
  const int saved = errno;  // the failure's, which the real close must not change
  const int result = PosixCalls::Close(fd);
  if (!fails) return result;
  errno = saved;
  return -1;
}

int FailingPosixCalls::Rename(const char* from, const char* to) {
  if (Fails(kRename)) return -1;
  Record(kRename, to);
  return PosixCalls::Rename(from, to);
}

int FailingPosixCalls::Link(const char* from, const char* to) {
  if (Fails(kLink)) return -1;
  if (refuse_links_) {
    errno = EPERM;
    return -1;
  }
  Record(kLink, to);
  return PosixCalls::Link(from, to);
}

int FailingPosixCalls::Unlink(const char* path) {
  return Fails(kDelete) ? -1 : PosixCalls::Unlink(path);
}

int FailingPosixCalls::Stat(const char* path, struct stat* info) {
  return Fails(kStat) ? -1 : PosixCalls::Stat(path, info);
}

int FailingPosixCalls::Lstat(const char* path, struct stat* info) {
  return Fails(kLstat) ? -1 : PosixCalls::Lstat(path, info);
}

int FailingPosixCalls::Fstat(int fd, struct stat* info) {
  return Fails(kFstat) ? -1 : PosixCalls::Fstat(fd, info);
}

int FailingPosixCalls::Fchmod(int fd, mode_t mode) {
  return Fails(kChmod) ? -1 : PosixCalls::Fchmod(fd, mode);
}

int FailingPosixCalls::Fchown(int fd, uid_t owner, gid_t group) {
  return Fails(kChown) ? -1 : PosixCalls::Fchown(fd, owner, group);
}

int FailingPosixCalls::ListAttributes(int fd, std::vector<std::string>* names) {
  return Fails(kAttributes) ? -1 : PosixCalls::ListAttributes(fd, names);
}

int FailingPosixCalls::GetAttribute(int fd, const char* name, std::vector<uint8_t>* value) {
  return Fails(kAttributes) ? -1 : PosixCalls::GetAttribute(fd, name, value);
}

int FailingPosixCalls::SetAttribute(int fd, const char* name, std::span<const uint8_t> value) {
  return Fails(kAttributes) ? -1 : PosixCalls::SetAttribute(fd, name, value);
}

int FailingPosixCalls::GetFlags(int fd, int* flags) {
  return Fails(kFlags) ? -1 : PosixCalls::GetFlags(fd, flags);
}

int FailingPosixCalls::Access(const char* path, int mode) {
  return Fails(kAccess) ? -1 : PosixCalls::Access(path, mode);
}

int FailingPosixCalls::SetLock(int fd, const struct flock& range) {
  return Fails(kLock) ? -1 : PosixCalls::SetLock(fd, range);
}

int FailingPosixCalls::ListFolder(const char* path, std::vector<std::string>* names) {
  return Fails(kList) ? -1 : PosixCalls::ListFolder(path, names);
}

int FailingPosixCalls::RingSetup(unsigned entries, io_uring* ring) {
  if (refuse_ring_) return -ENOSYS;
  const int result = PosixCalls::RingSetup(entries, ring);
  ring_set_up_ = result == 0;
  return result;
}

int FailingPosixCalls::RingSubmitAndWait(io_uring* ring, unsigned wait) {
  return Fails(kRingSubmit) ? -errno : PosixCalls::RingSubmitAndWait(ring, wait);
}

// Shortened like a pread: the caller reads the rest.
int FailingPosixCalls::RingReadResult(int result) {
  if (Fails(kRead)) return -errno;
  return std::min(result, int(kMostBytesPerCall));
}

}  // namespace bigindex::testing
