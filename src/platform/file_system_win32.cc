#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/parallel_reads_win32.h"
#include "platform/unicode_win32.h"

namespace bigindex {
namespace {

[[noreturn]] void ThrowSystemError(const std::string& doing, const std::filesystem::path& path,
                                   DWORD error) {
  throw Error("Cannot " + doing + " " + DisplayPath(path) + ": " + WindowsErrorText(error) + ".");
}

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Closes the handle on every path out of a scope.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ~ScopedHandle() {
    if (valid()) ::CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  // Closes now, so that the caller sees the result.
  bool Close() { return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

 private:
  HANDLE handle_;
};

class Win32RandomAccessFile final : public RandomAccessFile {
 public:
  Win32RandomAccessFile(std::shared_ptr<ParallelReads> parallel, std::filesystem::path path,
                        HANDLE handle, uint64_t size)
      : parallel_(std::move(parallel)), path_(std::move(path)), handle_(handle), size_(size) {}

  uint64_t Size() const override { return size_; }

  // A ReadFile costs 36 us under Wine, the time to copy some 100 KiB from the
  // cache; a SATA SSD moves 16 KiB in a third of one request's latency.
  uint64_t ReadThroughBytes() const override { return 16 * 1024; }

  void ReadAt(uint64_t offset, std::span<uint8_t> out) const override {
    if (const ErrorCode error = ReadFully(handle_.get(), offset, out)) ThrowReadError(error);
  }

  // Spread over threads: one synchronous handle reads one at a time. Without
  // a handle for overlapped reads, this thread reads them all.
  void ReadMany(std::span<const ReadRequest> requests) const override {
    if (requests.size() < 2) return RandomAccessFile::ReadMany(requests);
    if (!overlapped_) {
      overlapped_.emplace(::ReOpenFile(handle_.get(), GENERIC_READ, FILE_SHARE_READ,
                                       FILE_FLAG_OVERLAPPED | FILE_FLAG_RANDOM_ACCESS));
    }
    std::vector<ErrorCode> results(requests.size());
    parallel_->Read(handle_.get(), overlapped_->valid() ? overlapped_->get() : nullptr, requests,
                    results);
    for (const ErrorCode error : results) {
      if (error != 0) ThrowReadError(error);
    }
  }

  // Windows has no read-ahead hint for ranges of a file opened for ReadFile;
  // FILE_FLAG_RANDOM_ACCESS at the open already keeps it from reading ahead.

 private:
  [[noreturn]] void ThrowReadError(ErrorCode error) const {
    if (error == FileEndedCode()) {
      throw Error("Cannot read " + DisplayPath(path_) +
                  ": the file became shorter while it was being read.");
    }
    ThrowSystemError("read", path_, error);
  }

  std::shared_ptr<ParallelReads> parallel_;
  std::filesystem::path path_;
  ScopedHandle handle_;
  uint64_t size_;
  mutable std::optional<ScopedHandle> overlapped_;  // opened by the first ReadMany
};

class Win32FileSystem final : public FileSystem {
 public:
  bool IsFile(const std::filesystem::path& path) override {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }
    // A link: follow it, as stat does.
    ScopedHandle handle(::CreateFileW(path.c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    return handle.valid() && ::GetFileInformationByHandle(handle.get(), &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  TargetState InspectTarget(const std::filesystem::path& path) override {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = ::GetLastError();
      if (IsMissing(error)) return TargetState::kMissing;
      ThrowSystemError("examine", path, error);
    }
    // A link to a folder counts as a folder: MoveFileExW cannot replace it.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return TargetState::kNotAFile;
    if (attributes & FILE_ATTRIBUTE_READONLY) return TargetState::kReadOnly;
    // A link to a file is replaced itself, whatever holds its target open.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return TargetState::kWritable;
    // Opening for writing without sharing fails while any other handle is
    // open on the file: the game, an antivirus, an editor.
    ScopedHandle handle(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (handle.valid()) return TargetState::kWritable;
    const DWORD error = ::GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
      return TargetState::kInUse;
    if (IsMissing(error)) return TargetState::kMissing;
    ThrowSystemError("open for writing", path, error);
  }

  std::unique_ptr<RandomAccessFile> OpenForRead(const std::filesystem::path& path) override {
    ScopedHandle handle(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, nullptr));
    if (!handle.valid()) ThrowSystemError("open", path, ::GetLastError());
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle.get(), &info)) {
      ThrowSystemError("examine", path, ::GetLastError());
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        ::GetFileType(handle.get()) != FILE_TYPE_DISK) {
      throw Error("Cannot read " + DisplayPath(path) + ": it is not a file.");
    }
    const uint64_t size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return std::make_unique<Win32RandomAccessFile>(parallel_, path, handle.Release(), size);
  }

  void WriteDurably(const std::filesystem::path& path, std::span<const uint8_t> bytes) override {
    Remove(path);
    // CREATE_NEW fails on anything standing at path, a link included.
    ScopedHandle handle(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) ThrowSystemError("create", path, ::GetLastError());
    size_t done = 0;
    while (done < bytes.size()) {
      const DWORD wanted = DWORD(std::min<size_t>(bytes.size() - done, kMostBytesPerCall));
      DWORD put = 0;
      if (!::WriteFile(handle.get(), bytes.data() + done, wanted, &put, nullptr)) {
        ThrowSystemError("write", path, ::GetLastError());
      }
      if (put == 0) ThrowSystemError("write", path, ERROR_WRITE_FAULT);
      done += put;
    }
    if (!::FlushFileBuffers(handle.get())) ThrowSystemError("flush", path, ::GetLastError());
    if (!handle.Close()) ThrowSystemError("close", path, ::GetLastError());
  }

  void Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    // A link at to is replaced itself: MoveFileExW does not follow it.
    if (!::MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      ThrowSystemError("replace", to, ::GetLastError());
    }
  }

  void Remove(const std::filesystem::path& path) override {
    // Never forced: a read-only file is refused with "Access is denied".
    if (!::DeleteFileW(path.c_str())) {
      const DWORD error = ::GetLastError();
      if (!IsMissing(error)) ThrowSystemError("remove", path, error);
    }
  }

  // Each rename was already made durable by MOVEFILE_WRITE_THROUGH, which
  // returns only once the move is on the disk. Windows offers no portable
  // flush of a folder (FlushFileBuffers on one needs write access to it and
  // fails on some file systems), so there is nothing left to do.
  void SyncFolder(const std::filesystem::path& folder) override { (void)folder; }

 private:
  std::shared_ptr<ParallelReads> parallel_ = std::make_shared<ParallelReads>();
};

}  // namespace

std::unique_ptr<FileSystem> NewDiskFileSystem() { return std::make_unique<Win32FileSystem>(); }

std::string DisplayPath(const std::filesystem::path& path) {
  std::filesystem::path shown = path;
  shown.make_preferred();
  return Utf8FromWide(shown.native());
}

}  // namespace bigindex
