#include "support/memory_file_system.h"

#include <algorithm>

#include "platform/error.h"

namespace bigindex::testing {

void MemoryFile::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  ++waits_;
  Copy(offset, out);
}

void MemoryFile::ReadMany(std::span<const ReadRequest> requests) const {
  ++waits_;
  for (const ReadRequest& request : requests) Copy(request.offset, request.out);
}

void MemoryFile::Copy(uint64_t offset, std::span<uint8_t> out) const {
  if (offset + out.size() > bytes_.size()) throw Error("read past the end of a memory file");
  std::copy_n(bytes_.begin() + std::ptrdiff_t(offset), out.size(), out.begin());
  bytes_read_ += out.size();
  ++reads_;
}

void MemoryFileSystem::FailAfter(Operation operation, int count) {
  fail_at_[operation] = Calls(operation) + count + 1;
}

int MemoryFileSystem::Calls(Operation operation) const {
  const auto found = calls_.find(operation);
  return found == calls_.end() ? 0 : found->second;
}

void MemoryFileSystem::Count(Operation operation, const std::filesystem::path& path) {
  const int call = ++calls_[operation];
  const auto fail = fail_at_.find(operation);
  if (fail != fail_at_.end() && fail->second == call) {
    throw Error("Cannot use " + DisplayPath(path) + ": injected fault.");
  }
}

bool MemoryFileSystem::IsFile(const std::filesystem::path& path) { return files.contains(path); }

TargetState MemoryFileSystem::InspectTarget(const std::filesystem::path& path) {
  if (folders.contains(path)) return TargetState::kNotAFile;
  if (!files.contains(path)) return TargetState::kMissing;
  if (read_only.contains(path)) return TargetState::kReadOnly;
  if (in_use.contains(path)) return TargetState::kInUse;
  return TargetState::kWritable;
}

std::unique_ptr<RandomAccessFile> MemoryFileSystem::OpenForRead(const std::filesystem::path& path) {
  Count(Operation::kOpen, path);
  const auto found = files.find(path);
  if (found == files.end()) throw Error("Cannot open " + DisplayPath(path) + ": no such file.");
  Count(Operation::kRead, path);
  return std::make_unique<MemoryFile>(found->second);
}

void MemoryFileSystem::WriteDurably(const std::filesystem::path& path,
                                    std::span<const uint8_t> bytes) {
  Count(Operation::kWrite, path);
  files[path].assign(bytes.begin(), bytes.end());
}

void MemoryFileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  Count(Operation::kRename, to);
  const auto found = files.find(from);
  if (found == files.end()) throw Error("Cannot replace " + DisplayPath(to) + ": no source.");
  files[to] = std::move(found->second);
  files.erase(from);
}

void MemoryFileSystem::Remove(const std::filesystem::path& path) {
  Count(Operation::kRemove, path);
  files.erase(path);
}

void MemoryFileSystem::SyncFolder(const std::filesystem::path& folder) {
  Count(Operation::kSyncFolder, folder);
}

}  // namespace bigindex::testing
