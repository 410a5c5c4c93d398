#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "base/error.h"
#include "platform/change_errors_win32.h"
#include "platform/file_system.h"
#include "platform/handle_io_win32.h"
#include "platform/parallel_reads_win32.h"
#include "platform/retry_win32.h"
#include "platform/system_error_text_win32.h"
#include "platform/unicode_win32.h"
#include "platform/win32_calls.h"

namespace bigindex {
namespace {

[[noreturn]] void ThrowSystemError(MessageCode code, const std::filesystem::path& path,
                                   DWORD error) {
  throw Error(SystemErrorMessage(code, path, error));
}

[[noreturn]] void ThrowFolderError(MessageCode code, const std::filesystem::path& folder,
                                   DWORD error) {
  throw Error(code, WindowsErrorFields({.folder = DisplayPath(folder)}, error));
}

// A file that another program holds open for writing cannot be read: a
// player closes that program.
[[noreturn]] void ThrowOpenError(const std::filesystem::path& path, DWORD error) {
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
    throw Error(MessageCode::archive_in_use, PathFields(path));
  ThrowSystemError(MessageCode::cannot_open, path, error);
}

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Closes the handle on every path out of a scope.
class ScopedHandle {
 public:
  ScopedHandle(Win32Calls& calls, HANDLE handle) : calls_(calls), handle_(handle) {}
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ~ScopedHandle() {
    if (valid()) calls_.CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  // Closes now, so that the caller sees the result.
  bool Close() { return calls_.CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

 private:
  Win32Calls& calls_;
  HANDLE handle_;
};

// What identifies an open file and tells whether it changed.
struct FileStamp {
  uint64_t size = 0;
  uint64_t volume = 0;
  uint64_t index = 0;
  FILETIME written = {};
  LARGE_INTEGER changed = {};
  DWORD attributes = 0;  // what it is, not which: left out of the comparison

  bool operator==(const FileStamp& other) const {
    return size == other.size && volume == other.volume && index == other.index &&
           written.dwLowDateTime == other.written.dwLowDateTime &&
           written.dwHighDateTime == other.written.dwHighDateTime &&
           changed.QuadPart == other.changed.QuadPart;
  }
};

FileStamp StampOf(Win32Calls& calls, HANDLE handle, const std::filesystem::path& path) {
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO basic;
  if (!calls.GetFileInformationByHandle(handle, &info) ||
      !calls.GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    ThrowSystemError(MessageCode::cannot_examine, path, ::GetLastError());
  }
  return {(uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
          info.dwVolumeSerialNumber,
          (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
          info.ftLastWriteTime,
          basic.ChangeTime,
          info.dwFileAttributes};
}

// A handle for looking at what stands at path, links followed; invalid, with
// the error left, when that cannot be opened.
HANDLE OpenForLooking(Win32Calls& calls, const std::filesystem::path& path) {
  return calls.CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
}

// Whether the open file is a file on a disk: not a device, a pipe or a console.
bool IsOnDisk(Win32Calls& calls, HANDLE handle, const std::filesystem::path& path) {
  ::SetLastError(NO_ERROR);
  const DWORD type = calls.GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR)
    ThrowSystemError(MessageCode::cannot_examine, path, ::GetLastError());
  return type == FILE_TYPE_DISK;
}

class Win32RandomAccessFile final : public RandomAccessFile {
 public:
  Win32RandomAccessFile(std::shared_ptr<Win32Calls> calls, std::shared_ptr<ParallelReads> parallel,
                        std::filesystem::path path, HANDLE handle, const FileStamp& opened)
      : calls_(std::move(calls)),
        parallel_(std::move(parallel)),
        path_(std::move(path)),
        handle_(*calls_, handle),
        opened_(opened) {}

  ~Win32RandomAccessFile() override { parallel_->Forget(this); }

  uint64_t Size() const override { return opened_.size; }

  // The share mode of the open already keeps writers and renames away; this
  // catches a writer that had the file open before it.
  bool Unchanged() const override {
    if (!(StampOf(*calls_, handle_.get(), path_) == opened_)) return false;
    ScopedHandle at_path(*calls_, OpenForLooking(*calls_, path_));
    if (!at_path.valid()) {
      const DWORD error = ::GetLastError();
      if (IsMissing(error)) return false;
      ThrowSystemError(MessageCode::cannot_examine, path_, error);
    }
    const FileStamp now = StampOf(*calls_, at_path.get(), path_);
    return now.volume == opened_.volume && now.index == opened_.index;
  }

  // A read costs more here than on Linux (under Wine, two calls of its own on
  // top of the system's); a SATA SSD moves 16 KiB in a third of one
  // request's latency.
  uint64_t ReadThroughBytes() const override { return 16 * 1024; }

  void ReadAt(uint64_t offset, std::span<uint8_t> out) const override {
    if (const ErrorCode error = ReadFully(*calls_, handle_.get(), offset, out))
      ThrowReadError(error);
  }

  // Spread over threads: one synchronous handle reads one at a time.
  void ReadMany(std::span<const ReadRequest> requests) const override {
    if (requests.size() < 2) return RandomAccessFile::ReadMany(requests);
    std::vector<ErrorCode> results(requests.size());
    parallel_->Read(this, handle_.get(), requests, results);
    for (const ErrorCode error : results) {
      if (error != 0) ThrowReadError(error);
    }
  }

  // Windows has no read-ahead hint for ranges of a file opened for ReadFile;
  // FILE_FLAG_RANDOM_ACCESS at the open already keeps it from reading ahead.

 private:
  [[noreturn]] void ThrowReadError(ErrorCode error) const {
    if (error == FileEndedCode()) {
      throw Error(MessageCode::file_shrank_while_read, PathFields(path_));
    }
    ThrowSystemError(MessageCode::cannot_read, path_, error);
  }

  std::shared_ptr<Win32Calls> calls_;
  std::shared_ptr<ParallelReads> parallel_;
  std::filesystem::path path_;
  ScopedHandle handle_;
  FileStamp opened_;
};

// A lock of a file handle's ends with the handle, and so with the process:
// a killed run leaves no stale hold.
class Win32FolderHold final : public FolderHold {
 public:
  Win32FolderHold(Win32Calls& calls, HANDLE lock_file) : lock_file_(calls, lock_file) {}

  // Each rename was already made durable by MOVEFILE_WRITE_THROUGH, which
  // returns only once the move is on the disk. Windows offers no portable
  // flush of a folder (FlushFileBuffers on one needs write access to it and
  // fails on some file systems), so there is nothing left to do.
  void Sync() override {}

 private:
  ScopedHandle lock_file_;  // none where the folder takes no lock file
};

// Opens the folder's lock file and locks its byte as kind says: the hold, no
// hold when another command's lock excludes this one, or a hold of nothing
// (FileSystem::HoldFolder). Opened for writing too, since Wine takes an
// exclusive lock through a handle without write access as a shared one.
std::unique_ptr<FolderHold> LockFolder(Win32Calls& calls, const std::filesystem::path& folder,
                                       HoldKind kind) {
  ScopedHandle lock_file(
      calls, calls.CreateFileW((folder / kLockFileName).c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL));
  if (!lock_file.valid()) {
    const DWORD error = ::GetLastError();
    const bool refused = error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
    if (!refused || (kind == HoldKind::kExclusive && !RefusesNewFiles(calls, folder)))
      ThrowFolderError(MessageCode::cannot_lock_folder, folder, error);
    return std::make_unique<Win32FolderHold>(calls, INVALID_HANDLE_VALUE);
  }
  OVERLAPPED at{};
  at.Offset = DWORD(kLockedByte);
  at.OffsetHigh = DWORD(kLockedByte >> 32);
  const DWORD flags =
      LOCKFILE_FAIL_IMMEDIATELY | (kind == HoldKind::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (!calls.LockFileEx(lock_file.get(), flags, 1, 0, &at)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION) return nullptr;
    ThrowFolderError(MessageCode::cannot_lock_folder, folder, error);
  }
  return std::make_unique<Win32FolderHold>(calls, lock_file.Release());
}

// One entry of a folder: its name, and its short name where it has one.
struct FolderEntry {
  std::wstring name;
  std::wstring short_name;
};

// An empty listing is the root of an empty drive, which has no "." entry.
std::vector<FolderEntry> FolderEntries(Win32Calls& calls, const std::filesystem::path& folder) {
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATAW found;
  const HANDLE search = calls.FindFirstFileExW((folder / L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return entries;
    ThrowFolderError(MessageCode::cannot_list_folder, folder, error);
  }
  do {
    entries.push_back({found.cFileName, found.cAlternateFileName});
  } while (calls.FindNextFileW(search, &found));
  const DWORD error = ::GetLastError();
  calls.FindClose(search);
  if (error != ERROR_NO_MORE_FILES)
    ThrowFolderError(MessageCode::cannot_list_folder, folder, error);
  return entries;
}

// The attributes a replaced file keeps: whether it is hidden, a system file,
// marked for backup or left out of the search index. Never read-only, which
// a run refuses to replace anyway.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Frees what the security functions allocate.
struct LocalFreer {
  void operator()(void* memory) const { ::LocalFree(memory); }
};

// The DACL of an object, with the descriptor that holds it.
struct Permissions {
  PACL dacl = nullptr;
  std::unique_ptr<void, LocalFreer> descriptor;
  bool is_protected = false;  // inherits nothing from the folder
};

// Whether two DACLs hold the same entries.
bool SameEntries(const Permissions& a, const Permissions& b) {
  ACL_SIZE_INFORMATION a_size{};
  ACL_SIZE_INFORMATION b_size{};
  if (a.dacl == nullptr || b.dacl == nullptr) return a.dacl == b.dacl;
  if (!::GetAclInformation(a.dacl, &a_size, sizeof a_size, AclSizeInformation) ||
      !::GetAclInformation(b.dacl, &b_size, sizeof b_size, AclSizeInformation)) {
    return false;
  }
  return a.is_protected == b.is_protected && a_size.AceCount == b_size.AceCount &&
         a_size.AclBytesInUse == b_size.AclBytesInUse &&
         std::memcmp(a.dacl + 1, b.dacl + 1, a_size.AclBytesInUse - sizeof(ACL)) == 0;
}

// Reads the DACL of the open file, or of the file at path when file is null.
// False when there is no file at path.
bool ReadPermissions(Win32Calls& calls, HANDLE file, const std::filesystem::path& path,
                     Permissions& permissions) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD got =
      file ? calls.GetSecurityInfo(file, DACL_SECURITY_INFORMATION, &permissions.dacl, &descriptor)
           : calls.GetNamedSecurityInfoW(path.c_str(), DACL_SECURITY_INFORMATION, &permissions.dacl,
                                         &descriptor);
  if (!file && IsMissing(got)) return false;
  if (got != ERROR_SUCCESS) ThrowSystemError(MessageCode::cannot_examine, path, got);
  permissions.descriptor.reset(descriptor);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!::GetSecurityDescriptorControl(descriptor, &control, &revision))
    ThrowSystemError(MessageCode::cannot_examine, path, ::GetLastError());
  permissions.is_protected = (control & SE_DACL_PROTECTED) != 0;
  return true;
}

// Gives the open file at path the permissions (its DACL, inherited or its
// own) of the file at like, so that a replaced file keeps who may read and
// change it. Nothing when like is missing, or when the new file already has
// them, as it has when both inherit their folder's; nor where the system
// would not keep them as given (Wine).
void CopyPermissions(Win32Calls& calls, HANDLE file, const std::filesystem::path& path,
                     const std::filesystem::path& like) {
  if (!calls.KeepsGivenPermissions()) return;
  Permissions old;
  if (!ReadPermissions(calls, nullptr, like, old)) return;
  Permissions made;
  ReadPermissions(calls, file, path, made);
  if (SameEntries(old, made)) return;
  const SECURITY_INFORMATION which =
      DACL_SECURITY_INFORMATION | (old.is_protected ? PROTECTED_DACL_SECURITY_INFORMATION
                                                    : UNPROTECTED_DACL_SECURITY_INFORMATION);
  const DWORD set = calls.SetSecurityInfo(file, which, old.dacl);
  if (set != ERROR_SUCCESS) ThrowSystemError(MessageCode::cannot_create, path, set);
}

// Gives the open file at path like's kept attributes.
void CopyAttributes(Win32Calls& calls, HANDLE file, const std::filesystem::path& path,
                    const std::filesystem::path& like) {
  const DWORD attributes = calls.GetFileAttributesW(like.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (IsMissing(error)) return;
    ThrowSystemError(MessageCode::cannot_examine, like, error);
  }
  if ((attributes & kKeptAttributes) == 0) return;
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = attributes & kKeptAttributes;  // times left as they are (0)
  if (!calls.SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic))
    ThrowSystemError(MessageCode::cannot_create, path, ::GetLastError());
}

// Case aside, by the system's own table of capitals, as the file system
// compares names.
bool SameName(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) ==
         CSTR_EQUAL;
}

class Win32FileSystem final : public FileSystem {
 public:
  explicit Win32FileSystem(std::shared_ptr<Win32Calls> calls)
      : calls_(std::move(calls)), parallel_(std::make_shared<ParallelReads>(calls_)) {}

  // A name opens a file by its long name or its short one; the file is
  // spelled by its long name.
  std::vector<std::vector<std::filesystem::path>> Spellings(
      const std::filesystem::path& folder, std::span<const std::filesystem::path> names) override {
    const std::vector<FolderEntry> entries = FolderEntries(*calls_, folder);
    std::vector<std::vector<std::filesystem::path>> spellings;
    for (const std::filesystem::path& name : names) {
      std::vector<std::filesystem::path>& found = spellings.emplace_back();
      for (const FolderEntry& entry : entries) {
        if (SameName(entry.name, name.native()) ||
            (!entry.short_name.empty() && SameName(entry.short_name, name.native()))) {
          found.emplace_back(entry.name);
        }
      }
    }
    return spellings;
  }

  std::vector<std::filesystem::path> Entries(const std::filesystem::path& folder) override {
    std::vector<std::filesystem::path> entries;
    for (const FolderEntry& entry : FolderEntries(*calls_, folder))
      if (entry.name != L"." && entry.name != L"..") entries.emplace_back(entry.name);
    return entries;
  }

  PathKind Examine(const std::filesystem::path& path) override {
    const DWORD attributes = calls_->GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = ::GetLastError();
      if (IsMissing(error)) return PathKind::kMissing;
      ThrowSystemError(MessageCode::cannot_examine, path, error);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::kFolder : PathKind::kFile;
    }
    // A link: follow it, as stat does.
    ScopedHandle handle(*calls_, OpenForLooking(*calls_, path));
    if (!handle.valid()) {
      const DWORD error = ::GetLastError();
      if (IsMissing(error)) return PathKind::kDanglingLink;
      ThrowSystemError(MessageCode::cannot_examine, path, error);
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!calls_->GetFileInformationByHandle(handle.get(), &info)) {
      ThrowSystemError(MessageCode::cannot_examine, path, ::GetLastError());
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::kFolder;
    return IsOnDisk(*calls_, handle.get(), path) ? PathKind::kFile : PathKind::kOther;
  }

  std::optional<FileIdentity> Identify(const std::filesystem::path& path) override {
    ScopedHandle handle(*calls_, OpenForLooking(*calls_, path));
    if (!handle.valid()) {
      const DWORD error = ::GetLastError();
      if (IsMissing(error)) return std::nullopt;
      ThrowSystemError(MessageCode::cannot_examine, path, error);
    }
    const FileStamp stamp = StampOf(*calls_, handle.get(), path);
    if (stamp.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT) ||
        !IsOnDisk(*calls_, handle.get(), path)) {
      return std::nullopt;
    }
    return FileIdentity{
        stamp.volume, stamp.index, stamp.size,
        (int64_t(stamp.written.dwHighDateTime) << 32) | stamp.written.dwLowDateTime};
  }

  TargetState InspectTarget(const std::filesystem::path& path) override {
    const DWORD attributes = calls_->GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = ::GetLastError();
      if (IsMissing(error)) return TargetState::kMissing;
      ThrowSystemError(MessageCode::cannot_examine, path, error);
    }
    // A link to a folder counts as a folder: MoveFileExW cannot replace it.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return TargetState::kNotAFile;
    if (attributes & FILE_ATTRIBUTE_READONLY) return TargetState::kReadOnly;
    // A link to a file is replaced itself, whatever holds its target open.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return TargetState::kWritable;
    // Opening for deletion (what replacing takes) without sharing fails
    // while any other handle is open on the file: the game, an antivirus, an
    // editor; and it fails with "access denied" when the file's permissions
    // do not allow replacing it.
    ScopedHandle handle(*calls_, calls_->CreateFileW(path.c_str(), DELETE, 0, OPEN_EXISTING,
                                                     FILE_ATTRIBUTE_NORMAL));
    if (handle.valid()) return TargetState::kWritable;
    const DWORD error = ::GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
      return TargetState::kInUse;
    if (error == ERROR_ACCESS_DENIED) return TargetState::kDenied;
    if (IsMissing(error)) return TargetState::kMissing;
    ThrowSystemError(MessageCode::cannot_open_for_writing, path, error);
  }

  // Windows has no cheap test of the right to create files in a folder (the
  // read-only attribute of a folder means nothing to the file system); the
  // first write tells, before any file is replaced.
  FolderAccess InspectFolder(const std::filesystem::path& folder) override {
    (void)folder;
    return FolderAccess::kWritable;
  }

  std::unique_ptr<FolderHold> HoldFolder(const std::filesystem::path& folder,
                                         HoldKind kind) override {
    return LockFolder(*calls_, folder, kind);
  }

  std::unique_ptr<RandomAccessFile> OpenForRead(const std::filesystem::path& path) override {
    ScopedHandle handle(*calls_, calls_->CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                     OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS));
    if (!handle.valid()) ThrowOpenError(path, ::GetLastError());
    const FileStamp opened = StampOf(*calls_, handle.get(), path);
    if ((opened.attributes & FILE_ATTRIBUTE_DIRECTORY) || !IsOnDisk(*calls_, handle.get(), path)) {
      throw Error(MessageCode::file_not_regular, PathFields(path));
    }
    return std::make_unique<Win32RandomAccessFile>(calls_, parallel_, path, handle.Release(),
                                                   opened);
  }

  // A file that replaces like takes like's attributes and permissions, given
  // to it before the rename (MoveFileExW keeps those of the file moved); a
  // new one those that its folder hands down.
  void WriteDurably(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                    const std::filesystem::path& like) override {
    Remove(path);
    // CREATE_NEW fails on anything standing at path, a link included.
    ScopedHandle handle(
        *calls_, calls_->CreateFileW(path.c_str(), GENERIC_WRITE | READ_CONTROL | WRITE_DAC, 0,
                                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL));
    if (!handle.valid())
      ThrowChangeError(*calls_, MessageCode::cannot_create, path, ::GetLastError());
    CopyPermissions(*calls_, handle.get(), path, like);
    CopyAttributes(*calls_, handle.get(), path, like);
    if (const ErrorCode error = WriteFully(*calls_, handle.get(), bytes)) {
      ThrowSystemError(MessageCode::cannot_write, path, error);
    }
    if (!calls_->FlushFileBuffers(handle.get()))
      ThrowSystemError(MessageCode::cannot_flush, path, ::GetLastError());
    if (!handle.Close()) ThrowSystemError(MessageCode::cannot_close, path, ::GetLastError());
  }

  void Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    // A link at to is replaced itself: MoveFileExW does not follow it.
    if (!calls_->MoveFileExW(from.c_str(), to.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      ThrowChangeError(*calls_, MessageCode::cannot_replace, to, ::GetLastError(), from);
    }
  }

  bool KeepCopy(const std::filesystem::path& path, const std::filesystem::path& copy) override {
    Remove(copy);
    if (calls_->CreateHardLinkW(copy.c_str(), path.c_str())) return true;
    const DWORD error = ::GetLastError();
    if (IsMissing(error)) return false;
    // FAT32 and exFAT have no hard links.
    if (error != ERROR_INVALID_FUNCTION && error != ERROR_NOT_SUPPORTED &&
        error != ERROR_NOT_SAME_DEVICE && error != ERROR_TOO_MANY_LINKS) {
      ThrowChangeError(*calls_, MessageCode::cannot_keep_copy, path, error);
    }
    return CopyFlushed(path, copy);
  }

  void Remove(const std::filesystem::path& path) override {
    // Never forced: a read-only file is refused with "Access is denied".
    if (!calls_->DeleteFileW(path.c_str())) {
      const DWORD error = ::GetLastError();
      if (!IsMissing(error)) ThrowChangeError(*calls_, MessageCode::cannot_remove, path, error);
    }
  }

  // The read-only mark is cleared through a handle of the file, which is
  // then removed as it closes; the mark is put back when the file lives on
  // under another name: a kept copy that is a hard link of its index file
  // shares its attributes.
  void RemoveLeftover(const std::filesystem::path& path) override {
    const DWORD attributes = calls_->GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = ::GetLastError();
      if (IsMissing(error)) return;
      ThrowSystemError(MessageCode::cannot_examine, path, error);
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return Remove(path);
    ScopedHandle handle(
        *calls_,
        calls_->CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT));
    if (!handle.valid())
      ThrowChangeError(*calls_, MessageCode::cannot_remove, path, ::GetLastError());
    BY_HANDLE_FILE_INFORMATION info;
    if (!calls_->GetFileInformationByHandle(handle.get(), &info))
      ThrowSystemError(MessageCode::cannot_examine, path, ::GetLastError());
    FILE_BASIC_INFO basic{};  // times left as they are (0)
    basic.FileAttributes = info.dwFileAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!calls_->SetFileInformationByHandle(handle.get(), FileBasicInfo, &basic, sizeof basic))
      ThrowChangeError(*calls_, MessageCode::cannot_remove, path, ::GetLastError());
    FILE_DISPOSITION_INFO disposition{TRUE};
    const bool removed = calls_->SetFileInformationByHandle(handle.get(), FileDispositionInfo,
                                                            &disposition, sizeof disposition);
    const DWORD error = removed ? NO_ERROR : ::GetLastError();
    if (!removed || info.nNumberOfLinks > 1) {
      basic.FileAttributes = info.dwFileAttributes;
      calls_->SetFileInformationByHandle(handle.get(), FileBasicInfo, &basic, sizeof basic);
    }
    if (!removed) ThrowChangeError(*calls_, MessageCode::cannot_remove, path, error);
    if (!handle.Close()) ThrowSystemError(MessageCode::cannot_remove, path, ::GetLastError());
  }

 private:
  // Makes copy a flushed copy of the file at path; false, making nothing,
  // when there is none (told only by the copy, where there are no links). A
  // copy that cannot be finished is removed, so that it takes no space.
  bool CopyFlushed(const std::filesystem::path& path, const std::filesystem::path& copy) {
    if (!calls_->CopyFileW(path.c_str(), copy.c_str(), TRUE)) {
      const DWORD error = ::GetLastError();
      if (IsMissing(error)) return false;
      // Whatever stands at copy now came from elsewhere.
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
        calls_->DeleteFileW(copy.c_str());
      ThrowChangeError(*calls_, MessageCode::cannot_keep_copy, path, error);
    }
    DWORD error = NO_ERROR;
    {
      ScopedHandle written(*calls_, calls_->CreateFileW(copy.c_str(), GENERIC_WRITE, 0,
                                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
      if (!written.valid() || !calls_->FlushFileBuffers(written.get())) error = ::GetLastError();
    }
    if (error == NO_ERROR) return true;
    calls_->DeleteFileW(copy.c_str());
    ThrowSystemError(MessageCode::cannot_flush, copy, error);
  }

  std::shared_ptr<Win32Calls> calls_;
  std::shared_ptr<ParallelReads> parallel_;
};

}  // namespace

// The read-only mark, cleared in the file's Properties.
MessageCode ReadOnlyTargetCode() { return MessageCode::index_file_read_only; }

std::unique_ptr<FileSystem> NewWin32FileSystem(std::shared_ptr<Win32Calls> calls) {
  return std::make_unique<Win32FileSystem>(std::move(calls));
}

std::unique_ptr<FileSystem> NewFileSystemWithoutRetries() {
  return NewWin32FileSystem(std::make_shared<Win32Calls>());
}

std::unique_ptr<FileSystem> NewDiskFileSystem() {
  return WithRetries(NewFileSystemWithoutRetries());
}

std::string DisplayPath(const std::filesystem::path& path) {
  std::filesystem::path shown = path;
  shown.make_preferred();
  return Utf8FromWide(shown.native());
}

}  // namespace bigindex
