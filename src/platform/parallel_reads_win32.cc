#include "platform/parallel_reads_win32.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/win32_calls.h"

namespace bigindex {
namespace {

// The most reads in flight: the workers and the calling thread, as many as an
// SSD has channels. Under Wine, where a thread starts by clearing a megabyte
// of stack, 16 made a cold run on the emulated SATA disk no faster than 8 and
// a warm one 25 % slower.
constexpr size_t kMostWorkers = 7;
// Workers wait for work with this much stack reserved: they only read.
constexpr SIZE_T kWorkerStackBytes = 64 * 1024;

}  // namespace

// The reads of one ReadMany, claimed one by one in the order given.
struct Batch {
  const void* file;
  HANDLE handle;  // the caller's, which workers reopen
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
    HANDLE thread = nullptr;
    // Its own handle of the file it last helped with; touched by the worker
    // only while it holds a batch, and by Forget only between batches.
    const void* file = nullptr;
    HANDLE handle = INVALID_HANDLE_VALUE;

    void Close() {
      if (handle != INVALID_HANDLE_VALUE) pool->calls->CloseHandle(handle);
      handle = INVALID_HANDLE_VALUE;
      file = nullptr;
    }

    // A handle of the batch's file, or INVALID_HANDLE_VALUE if it cannot be
    // reopened; tried once per file.
    HANDLE HandleFor(const Batch& batch) {
      if (file != batch.file) {
        Close();
        file = batch.file;
        handle = pool->calls->ReOpenFile(batch.handle, GENERIC_READ, FILE_SHARE_READ,
                                         FILE_FLAG_RANDOM_ACCESS);
      }
      return handle;
    }
  };

  explicit Pool(std::shared_ptr<Win32Calls> with) : calls(std::move(with)) {}

  ~Pool() {
    ::AcquireSRWLockExclusive(&lock);
    stop = true;
    ::ReleaseSRWLockExclusive(&lock);
    ::WakeAllConditionVariable(&posted);
    for (Worker& worker : workers) {
      ::WaitForSingleObject(worker.thread, INFINITE);
      calls->CloseHandle(worker.thread);
      worker.Close();
    }
  }

  // Starts workers until there are wanted, or as many as can be started.
  void Grow(size_t wanted) {
    workers.reserve(kMostWorkers);
    while (workers.size() < std::min(wanted, kMostWorkers)) {
      workers.push_back({this});
      Worker& worker = workers.back();
      worker.thread = ::CreateThread(nullptr, kWorkerStackBytes, &Run, &worker,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
      if (worker.thread == nullptr) {
        workers.pop_back();
        return;
      }
    }
  }

  // REQUIRES: at least two requests.
  void Read(const void* file, HANDLE handle,
            std::span<const RandomAccessFile::ReadRequest> requests, std::span<ErrorCode> results) {
    const size_t helpers = requests.size() - 1;
    Grow(helpers);
    Batch batch;
    batch.file = file;
    batch.handle = handle;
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
    Drain(batch, handle);
    ::AcquireSRWLockExclusive(&lock);
    while (batch.remaining.load() > 0 || batch.active > 0) {
      ::SleepConditionVariableSRW(&done, &lock, INFINITE, 0);
    }
    current = nullptr;
    ::ReleaseSRWLockExclusive(&lock);
  }

  void Forget(const void* file) {
    ::AcquireSRWLockExclusive(&lock);
    for (Worker& worker : workers) {
      if (worker.file == file) worker.Close();
    }
    ::ReleaseSRWLockExclusive(&lock);
  }

  void Drain(Batch& batch, HANDLE handle) {
    for (size_t i = batch.next.fetch_add(1); i < batch.requests.size();
         i = batch.next.fetch_add(1)) {
      batch.results[i] = ReadFully(*calls, handle, batch.requests[i].offset, batch.requests[i].out);
      if (batch.remaining.fetch_sub(1) == 1) {
        // Under the lock, so that the caller cannot miss the wake.
        ::AcquireSRWLockExclusive(&lock);
        ::ReleaseSRWLockExclusive(&lock);
        ::WakeConditionVariable(&done);
      }
    }
  }

  void Serve(Worker& worker) {
    uint64_t seen = 0;
    for (;;) {
      ::AcquireSRWLockExclusive(&lock);
      while (!stop && (current == nullptr || posted_count == seen)) {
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
      const HANDLE handle = worker.HandleFor(batch);
      if (handle != INVALID_HANDLE_VALUE) Drain(batch, handle);
      ::AcquireSRWLockExclusive(&lock);
      const bool last = --batch.active == 0 && batch.remaining.load() == 0;
      ::ReleaseSRWLockExclusive(&lock);
      if (last) ::WakeConditionVariable(&done);
    }
  }

  static DWORD WINAPI Run(void* argument) {
    Worker& worker = *static_cast<Worker*>(argument);
    worker.pool->Serve(worker);
    return 0;
  }

  std::shared_ptr<Win32Calls> calls;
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

ParallelReads::ParallelReads(std::shared_ptr<Win32Calls> calls)
    : pool_(std::make_unique<Pool>(std::move(calls))) {}

ParallelReads::~ParallelReads() = default;

void ParallelReads::Read(const void* file, FileHandle handle,
                         std::span<const RandomAccessFile::ReadRequest> requests,
                         std::span<ErrorCode> results) {
  pool_->Read(file, handle, requests, results);
}

void ParallelReads::Forget(const void* file) { pool_->Forget(file); }

}  // namespace bigindex
