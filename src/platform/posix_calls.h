#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"

struct io_uring;

namespace bigindex {

// The system calls through which the POSIX file services change or read the
// disk. The real calls by default; a test passes its own to make any single
// one of them fail, or return short, and watch what the run does about it.
class PosixCalls {
 public:
  virtual ~PosixCalls() = default;

  virtual int Open(const char* path, int flags, mode_t mode);
  virtual ssize_t Pread(int fd, void* buffer, size_t count, off_t offset);
  virtual ssize_t Write(int fd, const void* buffer, size_t count);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
  // A second name for a file (link(2), which does not follow a link at from).
  virtual int Link(const char* from, const char* to);
  virtual int Unlink(const char* path);
  virtual int Stat(const char* path, struct stat* info);
  virtual int Lstat(const char* path, struct stat* info);
  virtual int Fstat(int fd, struct stat* info);
  virtual int Fchmod(int fd, mode_t mode);
  virtual int Fchown(int fd, uid_t owner, gid_t group);
  // The open file's extended attributes (an ACL is one): their names
  // appended to names (flistxattr), one's value into value (fgetxattr), one
  // set (fsetxattr). 0, or -1 with errno.
  virtual int ListAttributes(int fd, std::vector<std::string>* names);
  virtual int GetAttribute(int fd, const char* name, std::vector<uint8_t>* value);
  virtual int SetAttribute(int fd, const char* name, std::span<const uint8_t> value);
  // The file's attribute flags (FS_IOC_GETFLAGS).
  virtual int GetFlags(int fd, int* flags);
  // faccessat with the effective ids.
  virtual int Access(const char* path, int mode);
  // Sets or refuses at once a lock of the open file description's own
  // (fcntl F_OFD_SETLK).
  virtual int SetLock(int fd, const struct flock& range);
  // Appends the names of the folder's entries to names ("." and ".." among
  // them); 0, or -1 with errno.
  virtual int ListFolder(const char* path, std::vector<std::string>* names);

  // io_uring, which carries out many reads at once: setting a ring up, and
  // submitting the reads queued in it and waiting until wait of them are done.
  // Both return what liburing's calls do: 0 or a count, or -errno; the setup
  // fails (-ENOSYS, -EPERM) where the kernel has no io_uring or forbids it.
  virtual int RingSetup(unsigned entries, io_uring* ring);
  virtual int RingSubmitAndWait(io_uring* ring, unsigned wait);
  // Every read the ring carried out hands its result here on the way back: the
  // bytes read, or -errno, as pread would return them.
  virtual int RingReadResult(int result);
};

// The POSIX file services, making every system call that touches a file's
// bytes or a folder's entries through calls.
std::unique_ptr<FileSystem> NewPosixFileSystem(std::shared_ptr<PosixCalls> calls);

}  // namespace bigindex
