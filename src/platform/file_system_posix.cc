#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "base/error.h"
#include "platform/cached_pages_posix.h"
#include "platform/file_system.h"
#include "platform/languages.h"
#include "platform/posix_calls.h"
#include "platform/uring_reader_posix.h"

namespace bigindex {
namespace {

[[noreturn]] void ThrowSystemError(MessageCode code, const std::filesystem::path& path, int error) {
  throw Error(code, ErrnoFields(PathFields(path), error));
}

[[noreturn]] void ThrowFolderError(MessageCode code, const std::filesystem::path& folder,
                                   int error) {
  throw Error(code, ErrnoFields({.folder = DisplayPath(folder)}, error));
}

// Closes the descriptor on every path out of a scope.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ScopedFd(ScopedFd&& other) : fd_(other.Release()) {}
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  ~ScopedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

bool IsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

// Whether a failed fchown, fchmod or extended attribute call means that the
// file system keeps no such thing (FAT through fusefat, exFAT), so there is
// nothing to carry over.
bool IsUnsupported(int error) { return error == ENOSYS || error == EOPNOTSUPP; }

// The extended attributes that belong to an index file's user, and go with
// it to its new contents: its ACL, and the user's own. Not the security
// labels, which the system's policy gives, nor trusted ones.
bool IsUsersAttribute(const std::string& name) {
  return name == "system.posix_acl_access" || name.starts_with("user.");
}

// Whether a failure means that the disk, or the user's share of it, is full.
bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

// Some file systems report a failed write only at the flush or the close
// (FUSE ones among them): a full disk is then told as the write's failure,
// whose sentence says to free some space.
[[noreturn]] void ThrowFinishError(MessageCode code, const std::filesystem::path& path, int error) {
  ThrowSystemError(IsDiskFull(error) ? MessageCode::cannot_write : code, path, error);
}

std::string AsciiLowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return text;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the immutable or append-only attribute is set on the open file. A
// file system without attributes has neither.
bool IsImmutable(PosixCalls& calls, int fd, const std::filesystem::path& path) {
  int flags = 0;
  if (calls.GetFlags(fd, &flags) == 0) return (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
  if (errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS) return false;
  ThrowSystemError(MessageCode::cannot_examine, path, errno);
}

class PosixRandomAccessFile final : public RandomAccessFile {
 public:
  PosixRandomAccessFile(std::shared_ptr<PosixCalls> calls, std::shared_ptr<ReadRing> ring,
                        std::filesystem::path path, int fd, const struct stat& opened)
      : calls_(std::move(calls)),
        ring_(std::move(ring)),
        path_(std::move(path)),
        fd_(fd),
        opened_(opened) {}

  uint64_t Size() const override { return uint64_t(opened_.st_size); }

  bool Unchanged() const override {
    struct stat now;
    if (calls_->Fstat(fd_.get(), &now) != 0)
      ThrowSystemError(MessageCode::cannot_examine, path_, errno);
    if (now.st_size != opened_.st_size || !SameTime(now.st_mtim, opened_.st_mtim) ||
        !SameTime(now.st_ctim, opened_.st_ctim)) {
      return false;
    }
    // Replaced or removed meanwhile: the open file is no longer the archive.
    struct stat at_path;
    if (calls_->Stat(path_.c_str(), &at_path) != 0) {
      if (IsMissing(errno)) return false;
      ThrowSystemError(MessageCode::cannot_examine, path_, errno);
    }
    return at_path.st_dev == opened_.st_dev && at_path.st_ino == opened_.st_ino;
  }

  void ReadAt(uint64_t offset, std::span<uint8_t> out) const override {
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t got = calls_->Pread(fd_.get(), out.data() + done, out.size() - done,
                                        static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) ThrowSystemError(MessageCode::cannot_read, path_, errno);
      if (got == 0) {
        throw Error(MessageCode::file_shrank_while_read, PathFields(path_));
      }
      done += size_t(got);
    }
  }

  // Through the ring where there is one, else by hinted preads.
  void ReadMany(std::span<const ReadRequest> requests) const override {
    if (requests.empty()) return;
    if (!ring_->Ready()) {
      HintUncached(requests);
      for (const ReadRequest& request : requests) ReadAt(request.offset, request.out);
      return;
    }
    std::vector<int> results(requests.size());
    const int error = ring_->Read(fd_.get(), requests, results);
    if (error != 0) ThrowSystemError(MessageCode::cannot_read, path_, -error);
    for (size_t i = 0; i < requests.size(); ++i) FinishRingRead(requests[i], results[i]);
  }

 private:
  // A ring read that came back short or interrupted is finished by ReadAt, so
  // that a file cut short or a failing disk is reported in the same words.
  void FinishRingRead(const ReadRequest& request, int result) const {
    if (result < 0 && result != -EINTR && result != -EAGAIN) {
      ThrowSystemError(MessageCode::cannot_read, path_, -result);
    }
    const size_t done = result < 0 ? 0 : size_t(result);
    ReadAt(request.offset + done, request.out.subspan(done));
  }

  // Asks the disk for the pages not cached yet, all at once, so that the reads
  // after it find them fetched in parallel; on a warm cache a hint would cost a
  // system call and fetch nothing. Which pages are cached is asked once per
  // file: asking costs as much as reading a few hundred entries.
  void HintUncached(std::span<const ReadRequest> requests) const {
    if (!cached_) cached_.emplace(fd_.get(), Size());
    for (const ReadRequest& request : requests) {
      if (cached_->AllCached(request.offset, request.out.size())) continue;
      ::posix_fadvise(fd_.get(), off_t(request.offset), off_t(request.out.size()),
                      POSIX_FADV_WILLNEED);
    }
  }

  std::shared_ptr<PosixCalls> calls_;
  std::shared_ptr<ReadRing> ring_;
  mutable std::optional<CachedPages> cached_;  // asked by the first hinted batch
  std::filesystem::path path_;
  ScopedFd fd_;
  struct stat opened_;
};

class PosixFolderHold final : public FolderHold {
 public:
  PosixFolderHold(std::shared_ptr<PosixCalls> calls, std::filesystem::path folder, int folder_fd,
                  int lock_fd)
      : calls_(std::move(calls)),
        folder_(std::move(folder)),
        folder_fd_(folder_fd),
        lock_fd_(lock_fd) {}

  void Sync() override {
    if (calls_->Fsync(folder_fd_.get()) != 0)
      ThrowFolderError(MessageCode::cannot_flush_folder, folder_, errno);
  }

 private:
  std::shared_ptr<PosixCalls> calls_;
  std::filesystem::path folder_;
  ScopedFd folder_fd_;
  ScopedFd lock_fd_;  // the lock goes with it; none where the folder takes no lock file
};

// Whether opening a file for writing failed for want of the right to write:
// a read-only disk, the permissions, an immutable folder.
bool RefusedForWriting(int error) { return error == EROFS || error == EACCES || error == EPERM; }

// The lock of the folder's one byte. An open file description's own lock
// (F_OFD_SETLK), not the process's: that would drop when the process closed
// any other descriptor of the file, and flock would never meet the record
// lock that Wine takes for bigindex.exe.
struct flock LockedByteRange(HoldKind kind) {
  struct flock range {};
  range.l_type = kind == HoldKind::kShared ? F_RDLCK : F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = off_t(kLockedByte);
  range.l_len = 1;
  return range;
}

class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(std::shared_ptr<PosixCalls> calls)
      : calls_(std::move(calls)), ring_(std::make_shared<ReadRing>(calls_)) {}

  PathKind Examine(const std::filesystem::path& path) override {
    struct stat info;
    if (calls_->Stat(path.c_str(), &info) == 0) {
      if (S_ISREG(info.st_mode)) return PathKind::kFile;
      return S_ISDIR(info.st_mode) ? PathKind::kFolder : PathKind::kOther;
    }
    if (!IsMissing(errno)) ThrowSystemError(MessageCode::cannot_examine, path, errno);
    // stat follows links: a link whose target is gone reads as missing.
    if (calls_->Lstat(path.c_str(), &info) == 0) return PathKind::kDanglingLink;
    if (!IsMissing(errno)) ThrowSystemError(MessageCode::cannot_examine, path, errno);
    return PathKind::kMissing;
  }

  std::vector<std::vector<std::filesystem::path>> Spellings(
      const std::filesystem::path& folder, std::span<const std::filesystem::path> names) override {
    std::vector<std::string> entries;
    if (calls_->ListFolder(folder.c_str(), &entries) != 0) {
      ThrowFolderError(MessageCode::cannot_list_folder, folder, errno);
    }
    std::multimap<std::string, std::string> by_lower_case;
    for (std::string& entry : entries) by_lower_case.emplace(AsciiLowerCase(entry), entry);
    std::vector<std::vector<std::filesystem::path>> spellings;
    for (const std::filesystem::path& name : names) {
      const auto [first, last] = by_lower_case.equal_range(AsciiLowerCase(name.native()));
      std::vector<std::filesystem::path>& found = spellings.emplace_back();
      for (auto entry = first; entry != last; ++entry) found.emplace_back(entry->second);
    }
    return spellings;
  }

  std::vector<std::filesystem::path> Entries(const std::filesystem::path& folder) override {
    std::vector<std::string> names;
    if (calls_->ListFolder(folder.c_str(), &names) != 0) {
      ThrowFolderError(MessageCode::cannot_list_folder, folder, errno);
    }
    std::vector<std::filesystem::path> entries;
    for (std::string& name : names)
      if (name != "." && name != "..") entries.emplace_back(std::move(name));
    return entries;
  }

  TargetState InspectTarget(const std::filesystem::path& path) override {
    struct stat info;
    if (calls_->Lstat(path.c_str(), &info) != 0) {
      if (IsMissing(errno)) return TargetState::kMissing;
      ThrowSystemError(MessageCode::cannot_examine, path, errno);
    }
    if (S_ISLNK(info.st_mode)) return TargetState::kWritable;
    if (!S_ISREG(info.st_mode)) return TargetState::kNotAFile;
    // The mode itself, not access(): as root every file would pass.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return TargetState::kReadOnly;
    if (HasImmutableAttribute(path, O_NOFOLLOW)) return TargetState::kImmutable;
    if (OnlyOwnersReplace(path.parent_path(), info)) return TargetState::kNotOwned;
    return TargetState::kWritable;
  }

  std::optional<FileIdentity> Identify(const std::filesystem::path& path) override {
    struct stat info;
    if (calls_->Lstat(path.c_str(), &info) != 0) {
      if (IsMissing(errno)) return std::nullopt;
      ThrowSystemError(MessageCode::cannot_examine, path, errno);
    }
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return std::nullopt;
    return FileIdentity{uint64_t(info.st_dev), uint64_t(info.st_ino), uint64_t(info.st_size),
                        int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
  }

  FolderAccess InspectFolder(const std::filesystem::path& folder) override {
    if (calls_->Access(folder.c_str(), W_OK | X_OK) != 0) {
      if (errno == EROFS) return FolderAccess::kReadOnlyDisk;
      if (errno == EPERM) return FolderAccess::kImmutable;
      if (errno == EACCES) return FolderAccess::kDenied;
      ThrowFolderError(MessageCode::cannot_examine, folder, errno);
    }
    // An append-only folder passes the test but refuses renames over a file.
    if (HasImmutableAttribute(folder, O_DIRECTORY)) return FolderAccess::kImmutable;
    return FolderAccess::kWritable;
  }

  // Made under a umask that takes the owner's write (umask 222), the lock
  // file would refuse the next command its opening for writing: its owner
  // gets write back, as the index files' owner has it.
  void KeepWritableByOwner(int lock_fd, const std::filesystem::path& folder) {
    struct stat info;
    if (calls_->Fstat(lock_fd, &info) != 0)
      ThrowFolderError(MessageCode::cannot_lock_folder, folder, errno);
    if ((info.st_mode & S_IWUSR) != 0 || info.st_uid != ::geteuid()) return;
    if (calls_->Fchmod(lock_fd, (info.st_mode & 07777) | S_IWUSR) != 0)
      ThrowFolderError(MessageCode::cannot_lock_folder, folder, errno);
  }

  std::unique_ptr<FolderHold> HoldFolder(const std::filesystem::path& folder,
                                         HoldKind kind) override {
    ScopedFd folder_fd(calls_->Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (folder_fd.get() < 0) ThrowFolderError(MessageCode::cannot_open_folder, folder, errno);
    const std::filesystem::path lock_path = folder / kLockFileName;
    // O_NONBLOCK: a FIFO at the name must not wait for a writer.
    ScopedFd lock_fd(calls_->Open(lock_path.c_str(),
                                  O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                                  0666));
    if (lock_fd.get() < 0) {
      const int error = errno;
      if (!RefusedForWriting(error) ||
          (kind == HoldKind::kExclusive && InspectFolder(folder) == FolderAccess::kWritable)) {
        ThrowFolderError(MessageCode::cannot_lock_folder, folder, error);
      }
      return std::make_unique<PosixFolderHold>(calls_, folder, folder_fd.Release(), -1);
    }
    // As root, the folder owner's file: else after one run with sudo the
    // player's own runs could not open it for writing.
    if (::geteuid() == 0) TakeFolderOwner(lock_fd.get(), lock_path);
    KeepWritableByOwner(lock_fd.get(), folder);
    const struct flock range = LockedByteRange(kind);
    while (calls_->SetLock(lock_fd.get(), range) != 0) {
      if (errno == EAGAIN || errno == EACCES) return nullptr;
      if (errno != EINTR) ThrowFolderError(MessageCode::cannot_lock_folder, folder, errno);
    }
    return std::make_unique<PosixFolderHold>(calls_, folder, folder_fd.Release(),
                                             lock_fd.Release());
  }

  std::unique_ptr<RandomAccessFile> OpenForRead(const std::filesystem::path& path) override {
    // O_NONBLOCK: a FIFO put where a file was would otherwise wait for a
    // writer for ever. It changes nothing for a regular file.
    const int fd = calls_->Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) ThrowSystemError(MessageCode::cannot_open, path, errno);
    ScopedFd owner(fd);
    struct stat info;
    if (calls_->Fstat(fd, &info) != 0) ThrowSystemError(MessageCode::cannot_examine, path, errno);
    if (!S_ISREG(info.st_mode)) throw Error(MessageCode::file_not_regular, PathFields(path));
    // Reads jump from entry to entry: read-ahead would fetch pages never used.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    return std::make_unique<PosixRandomAccessFile>(calls_, ring_, path, owner.Release(), info);
  }

  void WriteDurably(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                    const std::filesystem::path& like) override {
    ScopedFd fd = CreateLike(path, like);
    WriteAll(fd.get(), path, bytes);
    Finish(std::move(fd), path);
  }

  bool KeepCopy(const std::filesystem::path& path, const std::filesystem::path& copy) override {
    Remove(copy);
    if (calls_->Link(path.c_str(), copy.c_str()) == 0) return true;
    if (IsMissing(errno)) return false;
    // FAT and exFAT have no hard links, nor may a user link another's file
    // where the system protects hard links: a copy does instead.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != EXDEV &&
        errno != ENOSYS) {
      ThrowSystemError(MessageCode::cannot_keep_copy, path, errno);
    }
    struct stat info;
    if (calls_->Lstat(path.c_str(), &info) != 0) {
      if (IsMissing(errno)) return false;
      ThrowSystemError(MessageCode::cannot_examine, path, errno);
    }
    CopyWhole(path, copy);
    return true;
  }

  void Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (calls_->Rename(from.c_str(), to.c_str()) != 0)
      ThrowSystemError(MessageCode::cannot_replace, to, errno);
  }

  void Remove(const std::filesystem::path& path) override {
    if (calls_->Unlink(path.c_str()) != 0 && errno != ENOENT) {
      ThrowSystemError(MessageCode::cannot_remove, path, errno);
    }
  }

 private:
  // open_flags: O_NOFOLLOW for a file, O_DIRECTORY for a folder.
  bool HasImmutableAttribute(const std::filesystem::path& path, int open_flags) {
    ScopedFd fd(
        calls_->Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | open_flags, 0));
    if (fd.get() < 0) {
      // Unreadable to this user: its attributes cannot be seen, and the
      // rename will tell.
      if (errno == EACCES) return false;
      ThrowSystemError(MessageCode::cannot_examine, path, errno);
    }
    return IsImmutable(*calls_, fd.get(), path);
  }

  // In a sticky folder (like /tmp) only the owner of a file or of the folder
  // may replace it, or root.
  bool OnlyOwnersReplace(const std::filesystem::path& folder, const struct stat& file) {
    struct stat info;
    if (calls_->Stat(folder.c_str(), &info) != 0)
      ThrowFolderError(MessageCode::cannot_examine, folder, errno);
    const uid_t user = ::geteuid();
    return (info.st_mode & S_ISVTX) != 0 && user != 0 && user != file.st_uid && user != info.st_uid;
  }

  // What the regular file at path is, if one is there.
  std::optional<struct stat> RegularFileAt(const std::filesystem::path& path) {
    struct stat info;
    if (calls_->Lstat(path.c_str(), &info) != 0) {
      if (IsMissing(errno)) return std::nullopt;
      ThrowSystemError(MessageCode::cannot_examine, path, errno);
    }
    if (!S_ISREG(info.st_mode)) return std::nullopt;
    return info;
  }

  // Creates path anew for writing (never through a link that stands there).
  // It takes the owner, group, permission bits, ACL and user attributes of
  // the regular file at like, when there is one; else the umask's bits, but
  // always writable by its owner, so that only a user's own read-only mark
  // stops a later run, and as root the folder's owner and group.
  ScopedFd CreateLike(const std::filesystem::path& path, const std::filesystem::path& like) {
    const std::optional<struct stat> old = RegularFileAt(like);
    Remove(path);
    ScopedFd fd(calls_->Open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             old ? old->st_mode & 0777 : 0644));
    if (fd.get() < 0) ThrowSystemError(MessageCode::cannot_create, path, errno);
    if (old) {
      // Where this process may (as root): else a run with sudo would leave
      // the player's own files to root. Elsewhere the file is this user's, as
      // every file it creates.
      if (calls_->Fchown(fd.get(), old->st_uid, old->st_gid) != 0 && errno != EPERM &&
          !IsUnsupported(errno)) {
        ThrowSystemError(MessageCode::cannot_create, path, errno);
      }
      // The bits exactly as they were, which the umask would otherwise narrow.
      if (calls_->Fchmod(fd.get(), old->st_mode & 0777) != 0 && !IsUnsupported(errno))
        ThrowSystemError(MessageCode::cannot_create, path, errno);
      // After the bits: where there is an ACL, they show its mask, not the
      // group's own entry, which the ACL sets back.
      CopyAttributes(like, fd.get(), path);
      return fd;
    }
    // As root, a file of the folder's owner like the folder's other files:
    // else a run with sudo would leave the player a file only root may change.
    if (::geteuid() == 0) TakeFolderOwner(fd.get(), path);
    struct stat made;
    if (calls_->Fstat(fd.get(), &made) != 0)
      ThrowSystemError(MessageCode::cannot_create, path, errno);
    if ((made.st_mode & S_IWUSR) == 0 &&
        calls_->Fchmod(fd.get(), (made.st_mode & 0777) | S_IWUSR) != 0 && !IsUnsupported(errno)) {
      ThrowSystemError(MessageCode::cannot_create, path, errno);
    }
    return fd;
  }

  // Gives the new file at path, open as to, the user's extended attributes
  // of the file at from. A file that this user may not open keeps its
  // attributes from view, and the new one has none.
  void CopyAttributes(const std::filesystem::path& from, int to,
                      const std::filesystem::path& path) {
    ScopedFd source(
        calls_->Open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
    if (source.get() < 0) {
      if (errno == EACCES) return;
      ThrowSystemError(MessageCode::cannot_create, path, errno);
    }
    std::vector<std::string> names;
    if (calls_->ListAttributes(source.get(), &names) != 0) {
      if (IsUnsupported(errno)) return;
      ThrowSystemError(MessageCode::cannot_create, path, errno);
    }
    std::vector<uint8_t> value;
    for (const std::string& name : names) {
      if (!IsUsersAttribute(name)) continue;
      if (calls_->GetAttribute(source.get(), name.c_str(), &value) != 0) {
        if (errno == ENODATA) continue;  // removed meanwhile
        ThrowSystemError(MessageCode::cannot_create, path, errno);
      }
      // A failure here is the run's: the new file would lose an ACL that
      // narrows its permissions.
      if (calls_->SetAttribute(to, name.c_str(), value) != 0)
        ThrowSystemError(MessageCode::cannot_create, path, errno);
    }
  }

  void TakeFolderOwner(int fd, const std::filesystem::path& path) {
    struct stat folder;
    if (calls_->Stat(path.parent_path().c_str(), &folder) != 0)
      ThrowFolderError(MessageCode::cannot_examine, path.parent_path(), errno);
    if (calls_->Fchown(fd, folder.st_uid, folder.st_gid) != 0 && !IsUnsupported(errno))
      ThrowSystemError(MessageCode::cannot_create, path, errno);
  }

  void WriteAll(int fd, const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t put = calls_->Write(fd, bytes.data() + done, bytes.size() - done);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) ThrowSystemError(MessageCode::cannot_write, path, errno);
      done += size_t(put);
    }
  }

  void Finish(ScopedFd fd, const std::filesystem::path& path) {
    if (calls_->Fsync(fd.get()) != 0) ThrowFinishError(MessageCode::cannot_flush, path, errno);
    if (calls_->Close(fd.Release()) != 0) ThrowFinishError(MessageCode::cannot_close, path, errno);
  }

  // A flushed copy of from at to, or none: a copy cut short by a full disk
  // would keep the space that the disk lacks, and the run that failed for
  // want of it would leave the folder fuller than it found it.
  void CopyWhole(const std::filesystem::path& from, const std::filesystem::path& to) {
    try {
      WriteCopy(from, to);
    } catch (const Error&) {
      // Closed by now: FUSE file systems free an open file's space only once
      // it is closed.
      calls_->Unlink(to.c_str());
      throw;
    }
  }

  // A megabyte at a time: fifa.fat may be 2 GiB.
  void WriteCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    const std::unique_ptr<RandomAccessFile> source = OpenForRead(from);
    ScopedFd fd = CreateLike(to, from);
    std::vector<uint8_t> chunk;
    for (uint64_t offset = 0; offset < source->Size(); offset += chunk.size()) {
      chunk.resize(size_t(std::min<uint64_t>(source->Size() - offset, 1 << 20)));
      source->ReadAt(offset, chunk);
      WriteAll(fd.get(), to, chunk);
    }
    Finish(std::move(fd), to);
  }

  std::shared_ptr<PosixCalls> calls_;
  std::shared_ptr<ReadRing> ring_;
};

}  // namespace

int PosixCalls::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t PosixCalls::Pread(int fd, void* buffer, size_t count, off_t offset) {
  return ::pread(fd, buffer, count, offset);
}
ssize_t PosixCalls::Write(int fd, const void* buffer, size_t count) {
  return ::write(fd, buffer, count);
}
int PosixCalls::Fsync(int fd) { return ::fsync(fd); }
int PosixCalls::Close(int fd) { return ::close(fd); }
int PosixCalls::Rename(const char* from, const char* to) { return ::rename(from, to); }
int PosixCalls::Link(const char* from, const char* to) { return ::link(from, to); }
int PosixCalls::Unlink(const char* path) { return ::unlink(path); }
int PosixCalls::Stat(const char* path, struct stat* info) { return ::stat(path, info); }
int PosixCalls::Lstat(const char* path, struct stat* info) { return ::lstat(path, info); }
int PosixCalls::Fstat(int fd, struct stat* info) { return ::fstat(fd, info); }
int PosixCalls::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int PosixCalls::Fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
int PosixCalls::ListAttributes(int fd, std::vector<std::string>* names) {
  std::vector<char> list;
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return -1;
    list.resize(size_t(size));
    const ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got >= 0) {
      list.resize(size_t(got));
      break;
    }
    if (errno != ERANGE) return -1;  // else one was added meanwhile
  }
  for (auto name = list.begin(); name != list.end();) {
    const auto end = std::find(name, list.end(), '\0');
    names->emplace_back(name, end);
    name = end == list.end() ? end : end + 1;
  }
  return 0;
}
int PosixCalls::GetAttribute(int fd, const char* name, std::vector<uint8_t>* value) {
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
    if (size < 0) return -1;
    value->resize(size_t(size));
    const ssize_t got = ::fgetxattr(fd, name, value->data(), value->size());
    if (got >= 0) {
      value->resize(size_t(got));
      return 0;
    }
    if (errno != ERANGE) return -1;  // else it grew meanwhile
  }
}
int PosixCalls::SetAttribute(int fd, const char* name, std::span<const uint8_t> value) {
  return ::fsetxattr(fd, name, value.data(), value.size(), 0);
}
int PosixCalls::GetFlags(int fd, int* flags) { return ::ioctl(fd, FS_IOC_GETFLAGS, flags); }
int PosixCalls::Access(const char* path, int mode) {
  return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS);
}
int PosixCalls::SetLock(int fd, const struct flock& range) {
  return ::fcntl(fd, F_OFD_SETLK, &range);
}

int PosixCalls::ListFolder(const char* path, std::vector<std::string>* names) {
  // Closed however the listing ends, a full memory included.
  std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(path), &::closedir);
  if (folder == nullptr) return -1;
  for (;;) {
    errno = 0;  // readdir leaves it alone at the end, and sets it on a failure
    const dirent* entry = ::readdir(folder.get());
    if (entry == nullptr) break;
    names->push_back(entry->d_name);
  }
  const int error = errno;
  folder.reset();
  errno = error;  // the listing's, not the closing's
  return error == 0 ? 0 : -1;
}

std::unique_ptr<FileSystem> NewPosixFileSystem(std::shared_ptr<PosixCalls> calls) {
  return std::make_unique<PosixFileSystem>(std::move(calls));
}

std::unique_ptr<FileSystem> NewDiskFileSystem() {
  return NewPosixFileSystem(std::make_shared<PosixCalls>());
}

std::string DisplayPath(const std::filesystem::path& path) { return path.string(); }

// A mode without write permission, cured with chmod.
MessageCode ReadOnlyTargetCode() { return MessageCode::index_file_mode_read_only; }

}  // namespace bigindex
