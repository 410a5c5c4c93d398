/*
 * Files and folders live in public maps and sets that the tests fill in. Each counted operation
 * passes through Count, which throws an injected Error or PassingError for a chosen window of
 * calls, and changes then check the unwritable folders. MemoryFile serves reads from its own bytes
 * and tallies bytes, reads and waits. Folder holds are objects whose Sync counts as a kSyncFolder
 * call, so folder flushes can be made to fail like any other operation.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>

#include "base/error.h"

namespace bigindex::testing {

void MemoryFile::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  // One wait per ReadAt, while ReadMany below takes one wait for all its reads; each Copy adds one
  // read.
  ++waits_;
  Copy(offset, out);
}

void MemoryFile::ReadMany(std::span<const ReadRequest> requests) const {
  ++waits_;
  for (const ReadRequest& request : requests) Copy(request.offset, request.out);
}

void MemoryFile::Copy(uint64_t offset, std::span<uint8_t> out) const {
  // A read past the end throws rather than padding: in a 10-byte file, 4 bytes at offset 8 throw.
  if (offset + out.size() > bytes_.size())
    throw Error(MessageCode::cannot_read, {.file = "a memory file", .reason = "past its end"});
  std::copy_n(bytes_.begin() + std::ptrdiff_t(offset), out.size(), out.begin());
  // Tallies move only after the copy, so a read that throws is not counted.
  bytes_read_ += out.size();
  ++reads_;
}

void MemoryFileSystem::FailAfter(Operation operation, int count, Fault fault, int times) {
  // The window is relative to calls already made: after 3 kWrite calls, FailAfter(kWrite, 2,
  // kLasting, 2) gives first 3+2+1=6 and last 6+2-1=7, so calls 6 and 7 fail. A later FailAfter
  // for the same operation replaces the window.
  const int first = Calls(operation) + count + 1;
  failures_[operation] = {first, first + times - 1, fault};
}

int MemoryFileSystem::Calls(Operation operation) const {
  const auto found = calls_.find(operation);
  return found == calls_.end() ? 0 : found->second;
}

void MemoryFileSystem::Count(Operation operation, const std::filesystem::path& path) {
  // The call is counted before the window is checked, so failed calls count too and the numbering
  // matches Calls.
  const int call = ++calls_[operation];
  const auto failure = failures_.find(operation);
  if (failure == failures_.end()) return;
  const Failure& f = failure->second;
  if (call < f.first_call || call > f.last_call) return;
  // As the disk's services name it: a folder's flush by its folder.
  const Message injected = operation == Operation::kSyncFolder
                               ? Message{MessageCode::cannot_flush_folder,
                                         {.folder = DisplayPath(path), .reason = "injected fault"}}
                               : Message{MessageCode::cannot_use,
                                         {.file = DisplayPath(path), .reason = "injected fault"}};
  if (f.fault == Fault::kPassing) throw PassingError(injected);
  throw Error(injected);
}

void MemoryFileSystem::CheckWritable(const std::filesystem::path& path) const {
  // Only the immediate parent is checked; a file in a subfolder of an unwritable folder may still
  // be written.
  if (unwritable.contains(path.parent_path()))
    throw Error(MessageCode::no_write_access, {.folder = DisplayPath(path.parent_path())});
}

// Flushes count as kSyncFolder calls of the file system that made it.
class MemoryFileSystem::Hold final : public FolderHold {
 public:
  Hold(MemoryFileSystem& files, std::filesystem::path folder)
      : files_(files), folder_(std::move(folder)) {}
  void Sync() override { files_.Count(Operation::kSyncFolder, folder_); }

 private:
  MemoryFileSystem& files_;
  std::filesystem::path folder_;
};

PathKind MemoryFileSystem::Examine(const std::filesystem::path& path) {
  // Not counted, so FailAfter cannot reach it; only unexaminable refuses it, with system error 5.
  if (unexaminable.contains(path)) {
    throw Error(MessageCode::cannot_examine,
                {.file = DisplayPath(path), .system_error = 5, .reason = "Access is denied"});
  }
  // A path in both folders and files reads as a folder.
  if (folders.contains(path)) return PathKind::kFolder;
  return files.contains(path) ? PathKind::kFile : PathKind::kMissing;
}

std::vector<std::filesystem::path> MemoryFileSystem::Entries(const std::filesystem::path& folder) {
  // Counted before the access check, so a refused listing is still a kList call.
  Count(Operation::kList, folder);
  if (unexaminable.contains(folder)) {
    throw Error(MessageCode::cannot_list_folder,
                {.folder = DisplayPath(folder), .system_error = 5, .reason = "Access is denied"});
  }
  std::vector<std::filesystem::path> entries;
  // Only direct children, since the parent must equal folder exactly; files come first, then
  // folders, each in sorted order.
  for (const auto& [path, bytes] : files)
    if (path.parent_path() == folder) entries.push_back(path.filename());
  for (const std::filesystem::path& path : folders)
    if (path.parent_path() == folder) entries.push_back(path.filename());
  return entries;
}

// Case aside, as on a disk that tells case apart.
std::vector<std::vector<std::filesystem::path>> MemoryFileSystem::Spellings(
    const std::filesystem::path& folder, std::span<const std::filesystem::path> names) {
  const auto lower = [](std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  const std::vector<std::filesystem::path> entries = Entries(folder);
  std::vector<std::vector<std::filesystem::path>> spellings;
  // One list per name, in the order given, holding every entry equal to it byte for byte after
  // lowering; empty when none match, so "a.txt" finds both "A.TXT" and "a.txt".
  for (const std::filesystem::path& name : names) {
    std::vector<std::filesystem::path>& found = spellings.emplace_back();
    for (const std::filesystem::path& entry : entries)
      if (lower(entry.string()) == lower(name.string())) found.push_back(entry);
  }
  return spellings;
}

FolderAccess MemoryFileSystem::InspectFolder(const std::filesystem::path& folder) {
  (void)folder;
  // Every folder reports writable here; refusals come from unwritable when a change is made.
  return FolderAccess::kWritable;
}

std::unique_ptr<FolderHold> MemoryFileSystem::HoldFolder(const std::filesystem::path& folder,
                                                         HoldKind kind) {
  // Null when another run holds the folder, and for an exclusive hold also when it is being read
  // elsewhere; a shared hold ignores read_elsewhere.
  if (held_elsewhere.contains(folder)) return nullptr;
  if (kind == HoldKind::kExclusive && read_elsewhere.contains(folder)) return nullptr;
  return std::make_unique<Hold>(*this, folder);
}

TargetState MemoryFileSystem::InspectTarget(const std::filesystem::path& path) {
  if (folders.contains(path)) return TargetState::kNotAFile;
  if (!files.contains(path)) return TargetState::kMissing;
  if (read_only.contains(path)) return TargetState::kReadOnly;
  if (in_use.contains(path)) return TargetState::kInUse;
  return TargetState::kWritable;
}

// A file's bytes stand for its number: a copy is the same file here.
std::optional<FileIdentity> MemoryFileSystem::Identify(const std::filesystem::path& path) {
  const auto found = files.find(path);
  if (found == files.end()) return std::nullopt;
  const std::string bytes(found->second.begin(), found->second.end());
  // Identity is a hash of the bytes plus their size, so equal contents count as one file and a
  // rewrite with other bytes as a new one.
  return FileIdentity{0, std::hash<std::string>()(bytes), bytes.size(), 0};
}

std::unique_ptr<RandomAccessFile> MemoryFileSystem::OpenForRead(const std::filesystem::path& path) {
  // Counted as kOpen, then as kRead once found, so a fault can be placed at either step; a missing
  // file throws after kOpen only.
  Count(Operation::kOpen, path);
  const auto found = files.find(path);
  if (found == files.end())
    throw Error(MessageCode::cannot_open, {.file = DisplayPath(path), .reason = "no such file"});
  Count(Operation::kRead, path);
  // The constructor takes the vector by value, so the reader gets a copy that later changes to
  // files do not reach.
  return std::make_unique<MemoryFile>(found->second);
}

void MemoryFileSystem::WriteDurably(const std::filesystem::path& path,
                                    std::span<const uint8_t> bytes,
                                    const std::filesystem::path& like) {
  (void)like;
  // Counting comes before the permission check, so an injected fault wins over no_write_access.
  Count(Operation::kWrite, path);
  CheckWritable(path);
  files[path].assign(bytes.begin(), bytes.end());
}

void MemoryFileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Counted and checked against the destination; an existing file at to is replaced.
  Count(Operation::kRename, to);
  CheckWritable(to);
  const auto found = files.find(from);
  if (found == files.end())
    throw Error(MessageCode::cannot_replace, {.file = DisplayPath(to), .reason = "no source"});
  files[to] = std::move(found->second);
  files.erase(from);
}

bool MemoryFileSystem::KeepCopy(const std::filesystem::path& path,
                                const std::filesystem::path& copy) {
  // Counted even when the source is missing, which returns false without a permission check.
  Count(Operation::kKeep, copy);
  const auto found = files.find(path);
  if (found == files.end()) return false;
  CheckWritable(copy);
  files[copy] = found->second;
  return true;
}

void MemoryFileSystem::Remove(const std::filesystem::path& path) {
  Count(Operation::kRemove, path);
  // Removing a missing file is no error, and only an existing one is checked for writability.
  if (files.contains(path)) CheckWritable(path);
  files.erase(path);
}

}  // namespace bigindex::testing
