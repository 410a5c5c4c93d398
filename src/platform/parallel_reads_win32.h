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

// Reads out.size() bytes at offset; returns 0, or the error code of the first
// call that failed (FileEndedCode() when the file ends first). A handle opened
// for overlapped reads needs an event of the calling thread's own to wait on.
ErrorCode ReadFully(FileHandle handle, uint64_t offset, std::span<uint8_t> out,
                    FileHandle event = nullptr);

// Threads that read batches of requests with the calling thread, so that a
// disk has many reads in flight. A synchronous handle carries out one read at
// a time, and Wine carries out the overlapped reads one thread issues one at
// a time; reads issued from many threads on a handle opened for overlapped
// reads run at once on both. Threads are started as batches need them, up to
// a few dozen, shared by every file, and stopped with this.
class ParallelReads {
 public:
  ParallelReads();
  ParallelReads(const ParallelReads&) = delete;
  ParallelReads& operator=(const ParallelReads&) = delete;
  ~ParallelReads();

  // Carries out every request, the calling thread through handle and the
  // others through overlapped (a handle of the same file opened for
  // overlapped reads, or null: then the calling thread reads alone), and
  // leaves each one's result, as ReadFully's, in results.
  void Read(FileHandle handle, FileHandle overlapped,
            std::span<const RandomAccessFile::ReadRequest> requests, std::span<ErrorCode> results);

 private:
  struct Pool;
  std::unique_ptr<Pool> pool_;
};

}  // namespace bigindex
