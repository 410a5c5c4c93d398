/*
 * Moves whole buffers through a Win32 handle via the Win32Calls interface, looping until every
 * byte is done, in slices of at most kMostBytesPerCall so each count fits a DWORD. ReadFully seeks
 * before every slice, so a short read resumes at offset plus the bytes already done.
 */
#include "platform/handle_io_win32.h"

#include <algorithm>

#include "platform/win32_calls.h"

namespace bigindex {

ErrorCode FileEndedCode() { return ERROR_HANDLE_EOF; }

// Where each thread has a handle of its own, the file pointer is the offset of
// a read, as in pread.
ErrorCode ReadFully(Win32Calls& calls, FileHandle handle, uint64_t offset, std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    LARGE_INTEGER position;
    position.QuadPart = LONGLONG(offset + done);
    const DWORD wanted = DWORD(std::min<size_t>(out.size() - done, kMostBytesPerCall));
    DWORD got = 0;
    if (!calls.SetFilePointerEx(handle, position, FILE_BEGIN) ||
        !calls.ReadFile(handle, out.data() + done, wanted, &got)) {
      return ::GetLastError();
    }
    // A successful read that moves zero bytes means end of file; without this check the loop would
    // never end.
    if (got == 0) return ERROR_HANDLE_EOF;
    done += got;
  }
  return 0;
}

ErrorCode WriteFully(Win32Calls& calls, FileHandle handle, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD wanted = DWORD(std::min<size_t>(bytes.size() - done, kMostBytesPerCall));
    DWORD put = 0;
    if (!calls.WriteFile(handle, bytes.data() + done, wanted, &put)) return ::GetLastError();
    if (put == 0) return ERROR_WRITE_FAULT;
    done += put;
  }
  return 0;
}

}  // namespace bigindex
