#pragma once

#include <memory>
#include <span>

#include "platform/file_system.h"
#include "platform/posix_calls.h"

namespace bigindex {

// An io_uring ring through which the reads of a batch are submitted together,
// hundreds at a time: cached pages are copied without a system call each, the
// others are fetched by the disk in parallel. Set up on first use; where the
// system refuses a ring (an old kernel, a container's seccomp filter), it is
// never ready and the caller reads another way.
class ReadRing {
 public:
  explicit ReadRing(std::shared_ptr<PosixCalls> calls);
  ReadRing(const ReadRing&) = delete;
  ReadRing& operator=(const ReadRing&) = delete;
  ~ReadRing();

  bool Ready();

  // Reads every request from fd; each one's result (the bytes read, which may
  // be fewer than asked, or -errno) goes to results. Returns 0, or -errno when
  // the ring itself failed; it is then given up. REQUIRES: Ready().
  int Read(int fd, std::span<const RandomAccessFile::ReadRequest> requests, std::span<int> results);

 private:
  enum class State { kUntried, kReady, kRefused };

  // Submits the reads [start, end) and collects their results.
  int ReadPart(int fd, std::span<const RandomAccessFile::ReadRequest> requests, size_t start,
               size_t end, std::span<int> results);
  void GiveUp();

  std::shared_ptr<PosixCalls> calls_;
  State state_ = State::kUntried;
  std::unique_ptr<io_uring> ring_;
};

}  // namespace bigindex
