#pragma once

#include <memory>
#include <span>

#include "platform/file_system.h"
#include "platform/handle_io_win32.h"

namespace bigindex {

class Win32Calls;

// Threads that read batches of requests with the calling thread, so that a
// disk has many reads in flight. Windows carries out one read at a time on a
// synchronous handle, so every worker reads through a synchronous handle of
// its own, reopened from the caller's when it first helps with a file. No
// read needs an event or a completion, which under Wine would cost a call to
// its server on every read. Threads are started as batches need them, up to
// seven, shared by every file, and stopped with this. Every call that
// touches the file goes through calls.
class ParallelReads {
 public:
  explicit ParallelReads(std::shared_ptr<Win32Calls> calls);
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
