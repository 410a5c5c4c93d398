/*
 * Passes each call on to the real PosixCalls while modelling one folder. The model holds inodes
 * with their bytes as written and as last flushed, and the folder's names as they stand and as of
 * its last flush. Every call but Close goes through PowerIsOn, which counts it and refuses all
 * calls after cut_after with EIO. Survivors reads only durable names and durable bytes, so a test
 * can cut the power mid-run and compare what a restart would find.
 */
#include "support/power_cut_posix_calls.h"

#include <fcntl.h>

#include <cerrno>

#include "support/temp_folder.h"

namespace bigindex::testing {

PowerCutPosixCalls::PowerCutPosixCalls(std::filesystem::path folder, int cut_after,
                                       int failing_rename)
    : folder_(std::move(folder)), cut_after_(cut_after), failing_rename_(failing_rename) {
  // What stands there before the run is on the disk already.
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    if (!entry.is_regular_file()) continue;
    const std::vector<uint8_t> bytes = ReadFileBytes(entry.path());
    inodes_.push_back({bytes, bytes});
    names_[entry.path().filename().string()] = inodes_.size() - 1;
  }
  durable_names_ = names_;
}

bool PowerCutPosixCalls::PowerIsOn() {
  // With cut_after 3, calls 1 to 3 pass and every later one fails; the counter rises on refused
  // calls too.
  if (++calls_ <= cut_after_) return true;
  errno = EIO;
  return false;
}

std::string PowerCutPosixCalls::NameIn(const char* path) const {
  const std::filesystem::path full(path);
  // Only direct children count, and paths are compared as spelled, so the folder must be named as
  // it was given to the constructor.
  return full.parent_path() == folder_ ? full.filename().string() : "";
}

std::map<std::string, std::vector<uint8_t>> PowerCutPosixCalls::Survivors() const {
  std::map<std::string, std::vector<uint8_t>> survivors;
  for (const auto& [name, inode] : durable_names_) survivors[name] = inodes_[inode].durable;
  return survivors;
}

int PowerCutPosixCalls::Open(const char* path, int flags, mode_t mode) {
  if (!PowerIsOn()) return -1;
  const int fd = PosixCalls::Open(path, flags, mode);
  if (fd < 0) return fd;
  // A number handed out again was closed, perhaps without a call through here.
  open_files_.erase(fd);
  // Clearing stale records before the new ones are made keeps a reused number from pointing at an
  // old inode or at the folder.
  folder_fds_.erase(fd);
  if (std::filesystem::path(path) == folder_) folder_fds_.insert(fd);
  const std::string name = NameIn(path);
  // Any open with O_CREAT gives the name a new, empty inode, with nothing durable until that file
  // is flushed.
  if ((flags & O_CREAT) && !name.empty()) {
    inodes_.push_back({});
    names_[name] = inodes_.size() - 1;
  }
  // Descriptors of files outside the model are not tracked, so their writes and flushes leave the
  // model alone.
  if (names_.contains(name)) open_files_[fd] = names_[name];
  return fd;
}

ssize_t PowerCutPosixCalls::Write(int fd, const void* buffer, size_t count) {
  if (!PowerIsOn()) return -1;
  const ssize_t put = PosixCalls::Write(fd, buffer, count);
  const auto file = open_files_.find(fd);
  if (put > 0 && file != open_files_.end()) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // Only the bytes the real write accepted are appended, at the end of the modelled bytes.
    inodes_[file->second].bytes.insert(inodes_[file->second].bytes.end(), bytes, bytes + put);
  }
  return put;
}

int PowerCutPosixCalls::Fsync(int fd) {
  if (!PowerIsOn()) return -1;
  // A flush of the folder makes the current names durable, and a flush of a file makes its bytes
  // durable, both before the real fsync.
  if (folder_fds_.contains(fd)) durable_names_ = names_;
  const auto file = open_files_.find(fd);
  if (file != open_files_.end()) inodes_[file->second].durable = inodes_[file->second].bytes;
  return PosixCalls::Fsync(fd);
}

int PowerCutPosixCalls::Close(int fd) {
  // Closing needs no power: the descriptor goes either way.
  open_files_.erase(fd);
  folder_fds_.erase(fd);
  return PosixCalls::Close(fd);
}

int PowerCutPosixCalls::Rename(const char* from, const char* to) {
  if (!PowerIsOn()) return -1;
  // Only renames made with the power on are numbered; the failing one changes neither the disk nor
  // the model.
  if (++renames_ == failing_rename_) {
    errno = EIO;
    return -1;
  }
  const int result = PosixCalls::Rename(from, to);
  if (result == 0 && names_.contains(NameIn(from))) {
    // The name moves but the inode stays, so flushed bytes follow the new name; the old name stays
    // durable until the folder is flushed.
    names_[NameIn(to)] = names_[NameIn(from)];
    names_.erase(NameIn(from));
  }
  return result;
}

int PowerCutPosixCalls::Link(const char* from, const char* to) {
  if (!PowerIsOn()) return -1;
  const int result = PosixCalls::Link(from, to);
  // A second name for the same inode, so both names share its bytes.
  if (result == 0 && names_.contains(NameIn(from))) names_[NameIn(to)] = names_[NameIn(from)];
  return result;
}

int PowerCutPosixCalls::Unlink(const char* path) {
  if (!PowerIsOn()) return -1;
  const int result = PosixCalls::Unlink(path);
  // Only the name goes; the inode stays in inodes_, so writes through a still-open descriptor are
  // still modelled.
  if (result == 0) names_.erase(NameIn(path));
  return result;
}

}  // namespace bigindex::testing
