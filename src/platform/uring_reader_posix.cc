#include "platform/uring_reader_posix.h"

#include <liburing.h>

#include <algorithm>
#include <cerrno>

namespace bigindex {
namespace {

// Reads submitted per system call.
constexpr unsigned kRingEntries = 256;
// The most kernel threads that carry out the ring's reads at once.
constexpr unsigned kRingWorkers = 64;
// The most one read of the ring is asked to move; the caller reads the rest.
constexpr size_t kMostBytesPerRead = size_t(1) << 30;

}  // namespace

ReadRing::ReadRing(std::shared_ptr<PosixCalls> calls) : calls_(std::move(calls)) {}

ReadRing::~ReadRing() {
  if (state_ == State::kReady) ::io_uring_queue_exit(ring_.get());
}

bool ReadRing::Ready() {
  if (state_ == State::kUntried) {
    ring_ = std::make_unique<io_uring>();
    state_ = calls_->RingSetup(kRingEntries, ring_.get()) == 0 ? State::kReady : State::kRefused;
  }
  return state_ == State::kReady;
}

int ReadRing::Read(int fd, std::span<const RandomAccessFile::ReadRequest> requests,
                   std::span<int> results) {
  for (size_t start = 0; start < requests.size(); start += kRingEntries) {
    const size_t end = std::min<size_t>(requests.size(), start + kRingEntries);
    if (const int error = ReadPart(fd, requests, start, end, results); error != 0) return error;
  }
  return 0;
}

int ReadRing::ReadPart(int fd, std::span<const RandomAccessFile::ReadRequest> requests,
                       size_t start, size_t end, std::span<int> results) {
  // Every earlier read was collected, so the ring has room for them all.
  for (size_t i = start; i < end; ++i) {
    io_uring_sqe* sqe = ::io_uring_get_sqe(ring_.get());
    const size_t length = std::min(requests[i].out.size(), kMostBytesPerRead);
    ::io_uring_prep_read(sqe, fd, requests[i].out.data(), unsigned(length), requests[i].offset);
    ::io_uring_sqe_set_data64(sqe, i);
  }
  size_t pending = end - start;
  while (pending > 0) {
    const int submitted = calls_->RingSubmitAndWait(ring_.get(), unsigned(pending));
    if (submitted < 0 && submitted != -EINTR) {
      GiveUp();
      return submitted;
    }
    unsigned head = 0;
    unsigned seen = 0;
    io_uring_cqe* cqe = nullptr;
    io_uring_for_each_cqe(ring_.get(), head, cqe) {
      results[size_t(::io_uring_cqe_get_data64(cqe))] = calls_->RingReadResult(cqe->res);
      ++seen;
    }
    ::io_uring_cq_advance(ring_.get(), seen);
    pending -= seen;
  }
  return 0;
}

// A ring that failed once is not trusted again: later reads take the other way.
void ReadRing::GiveUp() {
  ::io_uring_queue_exit(ring_.get());
  state_ = State::kRefused;
}

int PosixCalls::RingSetup(unsigned entries, io_uring* ring) {
  const int result = ::io_uring_queue_init(entries, ring, 0);
  if (result != 0) return result;
  // Reads that cannot start at once (on some file systems, every read of a
  // page not cached) go to the kernel's worker threads, by default a few per
  // core: too few to keep an SSD's queue full. Older kernels keep theirs.
  unsigned workers[2] = {kRingWorkers, 0};
  ::io_uring_register_iowq_max_workers(ring, workers);
  return 0;
}

int PosixCalls::RingSubmitAndWait(io_uring* ring, unsigned wait) {
  return ::io_uring_submit_and_wait(ring, wait);
}

int PosixCalls::RingReadResult(int result) { return result; }

}  // namespace bigindex
