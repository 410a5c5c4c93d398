/*
 * Passes every query and OpenForRead straight to the wrapped services and sends each change
 * through Retry, which repeats the whole call after a PassingError. Each change is captured by
 * reference in a lambda, so every attempt repeats the same call with the same arguments.
 */
#include "platform/retrying_file_system.h"

#include <utility>

#include "base/error.h"

namespace bigindex {

// owned_ is declared before files_, so it is set first and files_ can bind to *owned_; declared
// the other way round, files_ would bind through an empty pointer.
RetryingFileSystem::RetryingFileSystem(std::unique_ptr<FileSystem> files, Sleep sleep)
    : owned_(std::move(files)), files_(*owned_), sleep_(std::move(sleep)) {}

// owned_ stays empty here, so the caller's files must outlive this object.
RetryingFileSystem::RetryingFileSystem(FileSystem& files, Sleep sleep)
    : files_(files), sleep_(std::move(sleep)) {}

void RetryingFileSystem::Retry(const std::function<void()>& attempt) {
  std::chrono::milliseconds wait = kFirstWait;
  // Only PassingError is caught, and any other exception leaves at once; a sleep follows each
  // failed attempt but the last, so eight attempts mean seven sleeps.
  for (int tries = 1;; ++tries) {
    try {
      attempt();
      return;
    } catch (const PassingError&) {
      if (tries == kAttempts) throw;
    }
    sleep_(wait);
    wait *= 2;
  }
}

// Queries are not retried: their failures reach the caller as they come.
PathKind RetryingFileSystem::Examine(const std::filesystem::path& path) {
  return files_.Examine(path);
}

std::vector<std::vector<std::filesystem::path>> RetryingFileSystem::Spellings(
    const std::filesystem::path& folder, std::span<const std::filesystem::path> names) {
  return files_.Spellings(folder, names);
}

std::vector<std::filesystem::path> RetryingFileSystem::Entries(
    const std::filesystem::path& folder) {
  return files_.Entries(folder);
}

TargetState RetryingFileSystem::InspectTarget(const std::filesystem::path& path) {
  return files_.InspectTarget(path);
}

std::optional<FileIdentity> RetryingFileSystem::Identify(const std::filesystem::path& path) {
  return files_.Identify(path);
}

FolderAccess RetryingFileSystem::InspectFolder(const std::filesystem::path& folder) {
  return files_.InspectFolder(folder);
}

std::unique_ptr<FolderHold> RetryingFileSystem::HoldFolder(const std::filesystem::path& folder,
                                                           HoldKind kind) {
  return files_.HoldFolder(folder, kind);
}

std::unique_ptr<RandomAccessFile> RetryingFileSystem::OpenForRead(
    const std::filesystem::path& path) {
  return files_.OpenForRead(path);
}

void RetryingFileSystem::WriteDurably(const std::filesystem::path& path,
                                      std::span<const uint8_t> bytes,
                                      const std::filesystem::path& like) {
  Retry([&] { files_.WriteDurably(path, bytes, like); });
}

void RetryingFileSystem::Rename(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
  Retry([&] { files_.Rename(from, to); });
}

bool RetryingFileSystem::KeepCopy(const std::filesystem::path& path,
                                  const std::filesystem::path& copy) {
  // kept is set only by an attempt that returns, so it holds the result of the one that succeeded.
  bool kept = false;
  Retry([&] { kept = files_.KeepCopy(path, copy); });
  return kept;
}

void RetryingFileSystem::Remove(const std::filesystem::path& path) {
  Retry([&] { files_.Remove(path); });
}

void RetryingFileSystem::RemoveLeftover(const std::filesystem::path& path) {
  Retry([&] { files_.RemoveLeftover(path); });
}

}  // namespace bigindex
