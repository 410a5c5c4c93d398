#include "platform/parallel_reads_win32.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace bigindex {
namespace {

// The most reads in flight: the workers and the calling thread. Enough for
// the queue of an SSD; under Wine, threads beyond the cores gain nothing warm.
constexpr size_t kMostWorkers = 31;
// Workers wait for work with this much stack reserved: they only read.
constexpr SIZE_T kWorkerStackBytes = 64 * 1024;

}  // namespace

ErrorCode FileEndedCode() { return ERROR_HANDLE_EOF; }

// ReadFile with an OVERLAPPED offset on a synchronous handle reads at that
// offset, like pread; on an overlapped handle it may finish later, and the
// event tells when.
ErrorCode ReadFully(FileHandle handle, uint64_t offset, std::span<uint8_t> out, FileHandle event) {
  size_t done = 0;
  while (done < out.size()) {
    const uint64_t at = offset + done;
    OVERLAPPED position = {};
    position.Offset = DWORD(at & 0xFFFFFFFFu);
    position.OffsetHigh = DWORD(at >> 32);
    position.hEvent = event;
    const DWORD wanted = DWORD(std::min<size_t>(out.size() - done, kMostBytesPerCall));
    DWORD got = 0;
    if (!::ReadFile(handle, out.data() + done, wanted, event ? nullptr : &got, &position)) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_IO_PENDING) return error;
    }
    if (event && !::GetOverlappedResult(handle, &position, &got, TRUE)) return ::GetLastError();
    if (got == 0) return ERROR_HANDLE_EOF;
    done += got;
  }
  return 0;
}

// The reads of one ReadMany, claimed one by one in the order given.
struct Batch {
  HANDLE overlapped;  // the workers read through it
  std::span<const RandomAccessFile::ReadRequest> requests;
  std::span<ErrorCode> results;
  std::atomic<size_t> next{0};
  std::atomic<size_t> remaining{0};  // reads not done yet
  size_t active = 0;                 // workers on it; guarded by the pool's lock
};

// The workers and the batch they share. The caller posts a batch, wakes as
// many workers as it has reads to spare and reads too; it returns once every
// read is done and no worker still holds the batch, without waiting for
// workers that had not woken yet: those find no batch, or a later one.
struct ParallelReads::Pool {
  struct Worker {
    Pool* pool;
    HANDLE event;  // its own, to wait for its overlapped reads
    HANDLE thread;
  };

  ~Pool() {
    ::AcquireSRWLockExclusive(&lock);
    stop = true;
    ::ReleaseSRWLockExclusive(&lock);
    ::WakeAllConditionVariable(&posted);
    for (Worker& worker : workers) {
      ::WaitForSingleObject(worker.thread, INFINITE);
      ::CloseHandle(worker.thread);
      ::CloseHandle(worker.event);
    }
  }

  // Starts workers until there are wanted, or as many as can be started.
  void Grow(size_t wanted) {
    workers.reserve(kMostWorkers);
    while (workers.size() < std::min(wanted, kMostWorkers)) {
      const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
      if (event == nullptr) return;
      workers.push_back({this, event, nullptr});
      Worker& worker = workers.back();
      worker.thread = ::CreateThread(nullptr, kWorkerStackBytes, &Run, &worker,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
      if (worker.thread == nullptr) {
        ::CloseHandle(event);
        workers.pop_back();
        return;
      }
    }
  }

  // REQUIRES: at least two requests.
  void Read(HANDLE handle, HANDLE overlapped,
            std::span<const RandomAccessFile::ReadRequest> requests, std::span<ErrorCode> results) {
    const size_t helpers = overlapped ? requests.size() - 1 : 0;
    Grow(helpers);
    Batch batch;
    batch.overlapped = overlapped;
    batch.requests = requests;
    batch.results = results;
    batch.remaining.store(requests.size());
    ::AcquireSRWLockExclusive(&lock);
    current = &batch;
    ++posted_count;
    ::ReleaseSRWLockExclusive(&lock);
    for (size_t i = 0; i < std::min(workers.size(), helpers); ++i) {
      ::WakeConditionVariable(&posted);
    }
    Drain(batch, handle, nullptr);
    ::AcquireSRWLockExclusive(&lock);
    while (batch.remaining.load() > 0 || batch.active > 0) {
      ::SleepConditionVariableSRW(&done, &lock, INFINITE, 0);
    }
    current = nullptr;
    ::ReleaseSRWLockExclusive(&lock);
  }

  void Drain(Batch& batch, HANDLE handle, HANDLE event) {
    for (size_t i = batch.next.fetch_add(1); i < batch.requests.size();
         i = batch.next.fetch_add(1)) {
      batch.results[i] = ReadFully(handle, batch.requests[i].offset, batch.requests[i].out, event);
      if (batch.remaining.fetch_sub(1) == 1) {
        // Under the lock, so that the caller cannot miss the wake.
        ::AcquireSRWLockExclusive(&lock);
        ::ReleaseSRWLockExclusive(&lock);
        ::WakeConditionVariable(&done);
      }
    }
  }

  void Serve(HANDLE event) {
    uint64_t seen = 0;
    for (;;) {
      ::AcquireSRWLockExclusive(&lock);
      while (!stop &&
             (current == nullptr || current->overlapped == nullptr || posted_count == seen)) {
        ::SleepConditionVariableSRW(&posted, &lock, INFINITE, 0);
      }
      if (stop) {
        ::ReleaseSRWLockExclusive(&lock);
        return;
      }
      seen = posted_count;
      Batch& batch = *current;
      ++batch.active;
      ::ReleaseSRWLockExclusive(&lock);
      Drain(batch, batch.overlapped, event);
      ::AcquireSRWLockExclusive(&lock);
      const bool last = --batch.active == 0 && batch.remaining.load() == 0;
      ::ReleaseSRWLockExclusive(&lock);
      if (last) ::WakeConditionVariable(&done);
    }
  }

  static DWORD WINAPI Run(void* argument) {
    Worker& worker = *static_cast<Worker*>(argument);
    worker.pool->Serve(worker.event);
    return 0;
  }

  std::vector<Worker> workers;  // never reallocated: reserved at once
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE posted = CONDITION_VARIABLE_INIT;
  CONDITION_VARIABLE done = CONDITION_VARIABLE_INIT;
  // Guarded by lock: the batch being read (none between batches), how many
  // were posted, and whether to stop.
  Batch* current = nullptr;
  uint64_t posted_count = 0;
  bool stop = false;
};

ParallelReads::ParallelReads() : pool_(std::make_unique<Pool>()) {}

ParallelReads::~ParallelReads() = default;

void ParallelReads::Read(FileHandle handle, FileHandle overlapped,
                         std::span<const RandomAccessFile::ReadRequest> requests,
                         std::span<ErrorCode> results) {
  pool_->Read(handle, overlapped, requests, results);
}

}  // namespace bigindex
