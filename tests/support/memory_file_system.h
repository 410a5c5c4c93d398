#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace bigindex::testing {

// A file held in memory, for the reader.
class MemoryFile final : public RandomAccessFile {
 public:
  explicit MemoryFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() const override { return bytes_.size(); }
  void ReadAt(uint64_t offset, std::span<uint8_t> out) const override;
  bool Unchanged() const override { return true; }
  void ReadMany(std::span<const ReadRequest> requests) const override;
  // How many bytes the reads have asked for, all together.
  uint64_t BytesRead() const { return bytes_read_; }
  // How many reads there were, each a call to the system.
  int Reads() const { return reads_; }
  // How many times the reader waited for reads: once for each ReadAt, and
  // once for all the reads of a ReadMany, which a disk serves in parallel.
  int Waits() const { return waits_; }

 private:
  void Copy(uint64_t offset, std::span<uint8_t> out) const;

  std::vector<uint8_t> bytes_;
  mutable uint64_t bytes_read_ = 0;
  mutable int reads_ = 0;
  mutable int waits_ = 0;
};

// An in-memory folder tree that records what was done to it and can be told
// to fail the Nth call of any operation.
class MemoryFileSystem final : public FileSystem {
 public:
  enum class Operation { kOpen, kRead, kWrite, kKeep, kRename, kRemove, kSyncFolder, kList };

  std::map<std::filesystem::path, std::vector<uint8_t>> files;
  std::set<std::filesystem::path> read_only;
  std::set<std::filesystem::path> in_use;
  std::set<std::filesystem::path> folders;
  std::set<std::filesystem::path> held_elsewhere;  // by another run
  std::set<std::filesystem::path> read_elsewhere;  // by --check or --list
  // Folders in which the account may not write: every change there is refused.
  std::set<std::filesystem::path> unwritable;
  // Paths that the system refuses to look at, or to list when folders.
  std::set<std::filesystem::path> unexaminable;

  // A lasting fault throws Error; a passing one PassingError, as for a file
  // that another program holds open for a moment.
  enum class Fault { kLasting, kPassing };

  // The next times calls of operation after count more succeed fail.
  void FailAfter(Operation operation, int count, Fault fault = Fault::kLasting, int times = 1);
  int Calls(Operation operation) const;

  PathKind Examine(const std::filesystem::path& path) override;
  std::vector<std::vector<std::filesystem::path>> Spellings(
      const std::filesystem::path& folder, std::span<const std::filesystem::path> names) override;
  std::vector<std::filesystem::path> Entries(const std::filesystem::path& folder) override;
  TargetState InspectTarget(const std::filesystem::path& path) override;
  std::optional<FileIdentity> Identify(const std::filesystem::path& path) override;
  FolderAccess InspectFolder(const std::filesystem::path& folder) override;
  std::unique_ptr<FolderHold> HoldFolder(const std::filesystem::path& folder,
                                         HoldKind kind) override;
  std::unique_ptr<RandomAccessFile> OpenForRead(const std::filesystem::path& path) override;
  void WriteDurably(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                    const std::filesystem::path& like) override;
  void Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  bool KeepCopy(const std::filesystem::path& path, const std::filesystem::path& copy) override;
  void Remove(const std::filesystem::path& path) override;

 private:
  class Hold;

  void Count(Operation operation, const std::filesystem::path& path);

  std::map<Operation, int> calls_;
  void CheckWritable(const std::filesystem::path& path) const;

  struct Failure {
    int first_call;
    int last_call;
    Fault fault;
  };
  std::map<Operation, Failure> failures_;
};

}  // namespace bigindex::testing
