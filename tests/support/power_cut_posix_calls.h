#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/posix_calls.h"

namespace bigindex::testing {

// The real system calls over one folder, with a model of what would survive a
// power cut, in the manner of leveldb's fault-injection test: a file's bytes
// are durable only once it is flushed, and the folder's names (files created,
// linked, renamed or removed) only once the folder is flushed. After cut_after
// calls the power is gone: every later call fails with EIO and changes
// nothing. Before that, the failing_rename'th rename (from 1; 0 for none)
// fails with EIO too, as a disk that refuses one, so that the run puts back
// what it replaced.
class PowerCutPosixCalls final : public PosixCalls {
 public:
  PowerCutPosixCalls(std::filesystem::path folder, int cut_after, int failing_rename = 0);

  int Calls() const { return calls_; }

  // The folder's files as a restart after the cut would find them, by name.
  std::map<std::string, std::vector<uint8_t>> Survivors() const;

  int Open(const char* path, int flags, mode_t mode) override;
  ssize_t Write(int fd, const void* buffer, size_t count) override;
  int Fsync(int fd) override;
  int Close(int fd) override;
  int Rename(const char* from, const char* to) override;
  int Link(const char* from, const char* to) override;
  int Unlink(const char* path) override;

 private:
  struct Inode {
    std::vector<uint8_t> bytes;    // as written
    std::vector<uint8_t> durable;  // as of its last flush
  };

  bool PowerIsOn();
  std::string NameIn(const char* path) const;  // "" for a path outside the folder

  std::filesystem::path folder_;
  int cut_after_;
  int failing_rename_;
  int calls_ = 0;
  int renames_ = 0;
  std::vector<Inode> inodes_;
  std::map<std::string, size_t> names_;          // the folder as it is
  std::map<std::string, size_t> durable_names_;  // as of its last flush
  std::map<int, size_t> open_files_;             // descriptor to inode
  std::set<int> folder_fds_;
};

}  // namespace bigindex::testing
