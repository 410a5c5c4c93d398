#pragma once

#include <cstdint>
#include <span>

namespace bigindex {

class Win32Calls;

// Windows' own types, without windows.h: a HANDLE and a DWORD error code.
using FileHandle = void*;
using ErrorCode = unsigned long;

// The most that one ReadFile or WriteFile call is asked to move.
constexpr uint32_t kMostBytesPerCall = uint32_t(1) << 30;

// The code a read returns when the file ended before all its bytes.
ErrorCode FileEndedCode();

// Reads out.size() bytes at offset through a synchronous handle, with calls, moving its
// file pointer: one thread at a time may read through a handle. Returns 0, or
// the error code of the first call that failed (FileEndedCode() when the file
// ends first).
ErrorCode ReadFully(Win32Calls& calls, FileHandle handle, uint64_t offset, std::span<uint8_t> out);

// Writes every byte at the handle's file pointer, with calls. Returns 0, or the error
// code of the first call that failed (a write fault when one moved nothing).
ErrorCode WriteFully(Win32Calls& calls, FileHandle handle, std::span<const uint8_t> bytes);

}  // namespace bigindex
