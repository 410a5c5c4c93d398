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
  enum class Operation { kOpen, kRead, kWrite, kRename, kRemove, kSyncFolder };

  std::map<std::filesystem::path, std::vector<uint8_t>> files;
  std::set<std::filesystem::path> read_only;
  std::set<std::filesystem::path> in_use;
  std::set<std::filesystem::path> folders;

  // The next call of operation after count more succeed fails with Error.
  void FailAfter(Operation operation, int count);
  int Calls(Operation operation) const;

  bool IsFile(const std::filesystem::path& path) override;
  TargetState InspectTarget(const std::filesystem::path& path) override;
  std::unique_ptr<RandomAccessFile> OpenForRead(const std::filesystem::path& path) override;
  void WriteDurably(const std::filesystem::path& path, std::span<const uint8_t> bytes) override;
  void Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  void Remove(const std::filesystem::path& path) override;
  void SyncFolder(const std::filesystem::path& folder) override;

 private:
  void Count(Operation operation, const std::filesystem::path& path);

  std::map<Operation, int> calls_;
  std::map<Operation, int> fail_at_;
};

}  // namespace bigindex::testing
