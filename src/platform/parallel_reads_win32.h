#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/file_system.h"

namespace bigindex {

// Windows' own types, without windows.h: a HANDLE and a DWORD error code.
using FileHandle = void*;
using ErrorCode = unsigned long;

// The most that one ReadFile or WriteFile call is asked to move.
constexpr uint32_t kMostBytesPerCall = uint32_t(1) << 30;

// The code a read returns when the file ended before all its bytes.
ErrorCode FileEndedCode();

// Reads out.size() bytes at offset through a synchronous handle, moving its
// file pointer: one thread at a time may read through a handle. Returns 0, or
// the error code of the first call that failed (FileEndedCode() when the file
// ends first).
ErrorCode ReadFully(FileHandle handle, uint64_t offset, std::span<uint8_t> out);

// Threads that read batches of requests with the calling thread, so that a
// disk has many reads in flight. Windows carries out one read at a time on a
// synchronous handle, so every worker reads through a synchronous handle of
// its own, reopened from the caller's when it first helps with a file. No
// read needs an event or a completion, which under Wine would cost a call to
// its server on every read. Threads are started as batches need them, up to
// seven, shared by every file, and stopped with this.
class ParallelReads {
 public:
  ParallelReads();
  ParallelReads(const ParallelReads&) = delete;
  ParallelReads& operator=(const ParallelReads&) = delete;
  ~ParallelReads();

  // Carries out every request of the file open as handle (file names that
  // open file until Forget), and leaves each one's result, as ReadFully's,
  // in results. Workers that cannot reopen the file leave its reads to the
  // others and to the calling thread.
  void Read(const void* file, FileHandle handle,
            std::span<const RandomAccessFile::ReadRequest> requests, std::span<ErrorCode> results);

  // Closes the workers' handles of file, before it is closed itself.
  void Forget(const void* file);

 private:
  struct Pool;
  std::unique_ptr<Pool> pool_;
};

}  // namespace bigindex
