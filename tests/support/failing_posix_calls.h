#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/posix_calls.h"

namespace bigindex::testing {

// The real system calls, each made to move at most a few bytes (so that the
// file services' loops over short reads and writes run), counted by kind;
// the Nth call of one kind can be made to fail as a full or broken disk
// would, without touching the disk.
class FailingPosixCalls final : public PosixCalls {
 public:
  // kRead counts the reads the io_uring ring carried out as well as preads;
  // kAttributes the listing, reading and setting of extended attributes.
  enum Kind {
    kOpen,
    kRead,
    kWrite,
    kFlush,
    kClose,
    kRename,
    kLink,
    kDelete,
    kStat,
    kLstat,
    kFstat,
    kChmod,
    kChown,
    kAttributes,
    kFlags,
    kAccess,
    kLock,
    kList,
    kRingSubmit,
    kKindCount
  };
  static std::string KindName(Kind kind);

  // One call that changed the disk or made it durable, in the order made:
  // the path it named, or the path its descriptor was opened with.
  struct Call {
    Kind kind;
    std::string path;
    bool operator==(const Call&) const = default;
  };
  const std::vector<Call>& Log() const { return log_; }

  // Makes the nth call (1-based) of kind fail, and the times - 1 after it.
  void FailCall(Kind kind, int n, int times = 1);
  int Calls(Kind kind) const { return calls_[kind]; }
  // Whether the failure has happened yet, and how many renames had
  // succeeded before it.
  bool Failed() const { return failed_; }
  int RenamesBeforeFailure() const { return renames_before_failure_; }
  // The errno that the failed call leaves, unless FailWith chose another.
  static int FailureErrno(Kind kind);
  void FailWith(int error) { failure_errno_ = error; }
  // Refuses every hard link with EPERM, as FAT and exFAT do, so that old
  // files are kept as copies.
  void RefuseLinks() { refuse_links_ = true; }
  // Refuses io_uring, as a system without it does, so that preads do all the
  // reading.
  void RefuseRing() { refuse_ring_ = true; }
  bool RingSetUp() const { return ring_set_up_; }

  int Open(const char* path, int flags, mode_t mode) override;
  ssize_t Pread(int fd, void* buffer, size_t count, off_t offset) override;
  ssize_t Write(int fd, const void* buffer, size_t count) override;
  int Fsync(int fd) override;
  int Close(int fd) override;
  int Rename(const char* from, const char* to) override;
  int Link(const char* from, const char* to) override;
  int Unlink(const char* path) override;
  int Stat(const char* path, struct stat* info) override;
  int Lstat(const char* path, struct stat* info) override;
  int Fstat(int fd, struct stat* info) override;
  int Fchmod(int fd, mode_t mode) override;
  int Fchown(int fd, uid_t owner, gid_t group) override;
  int ListAttributes(int fd, std::vector<std::string>* names) override;
  int GetAttribute(int fd, const char* name, std::vector<uint8_t>* value) override;
  int SetAttribute(int fd, const char* name, std::span<const uint8_t> value) override;
  int GetFlags(int fd, int* flags) override;
  int Access(const char* path, int mode) override;
  int SetLock(int fd, const struct flock& range) override;
  int ListFolder(const char* path, std::vector<std::string>* names) override;
  int RingSetup(unsigned entries, io_uring* ring) override;
  int RingSubmitAndWait(io_uring* ring, unsigned wait) override;
  int RingReadResult(int result) override;

 private:
  // Counts the call; true when it is the one to fail (errno is then set).
  bool Fails(Kind kind);
  void Record(Kind kind, const std::string& path) { log_.push_back({kind, path}); }
  std::string PathOf(int fd) const;

  std::vector<Call> log_;
  std::map<int, std::string> open_paths_;
  std::array<int, kKindCount> calls_{};
  Kind fail_kind_ = kKindCount;
  int fail_at_ = 0;
  int fail_until_ = 0;
  bool failed_ = false;
  int renames_before_failure_ = 0;
  bool refuse_ring_ = false;
  bool refuse_links_ = false;
  int failure_errno_ = 0;  // 0: the kind's own
  bool ring_set_up_ = false;
};

}  // namespace bigindex::testing
