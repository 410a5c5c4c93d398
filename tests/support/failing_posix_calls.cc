#include "support/failing_posix_calls.h"

#include <algorithm>
#include <cerrno>

namespace bigindex::testing {
namespace {

// Small enough that an index file takes several writes.
constexpr size_t kMostBytesPerCall = 512;

}  // namespace

std::string FailingPosixCalls::KindName(Kind kind) {
  static const char* const kNames[] = {"open",  "read",   "write",  "flush",
                                       "close", "rename", "delete", "ring submit"};
  return kNames[kind];
}

int FailingPosixCalls::FailureErrno(Kind kind) { return kind == kWrite ? ENOSPC : EIO; }

void FailingPosixCalls::FailCall(Kind kind, int n) {
  fail_kind_ = kind;
  fail_at_ = n;
}

bool FailingPosixCalls::Fails(Kind kind) {
  if (++calls_[kind] != fail_at_ || kind != fail_kind_) return false;
  failed_ = true;
  renamed_before_failure_ = calls_[kRename] > (kind == kRename ? 1 : 0);
  errno = FailureErrno(kind);
  return true;
}

int FailingPosixCalls::Open(const char* path, int flags, mode_t mode) {
  return Fails(kOpen) ? -1 : PosixCalls::Open(path, flags, mode);
}

ssize_t FailingPosixCalls::Pread(int fd, void* buffer, size_t count, off_t offset) {
  if (Fails(kRead)) return -1;
  return PosixCalls::Pread(fd, buffer, std::min(count, kMostBytesPerCall), offset);
}

ssize_t FailingPosixCalls::Write(int fd, const void* buffer, size_t count) {
  if (Fails(kWrite)) return -1;
  return PosixCalls::Write(fd, buffer, std::min(count, kMostBytesPerCall));
}

int FailingPosixCalls::Fsync(int fd) { return Fails(kFlush) ? -1 : PosixCalls::Fsync(fd); }

int FailingPosixCalls::Close(int fd) {
  // A failed close still releases the descriptor, as the system's does.
  const bool fails = Fails(kClose);
  const int result = PosixCalls::Close(fd);
  if (!fails) return result;
  errno = FailureErrno(kClose);
  return -1;
}

int FailingPosixCalls::Rename(const char* from, const char* to) {
  return Fails(kRename) ? -1 : PosixCalls::Rename(from, to);
}

int FailingPosixCalls::Unlink(const char* path) {
  return Fails(kDelete) ? -1 : PosixCalls::Unlink(path);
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
