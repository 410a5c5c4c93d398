#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/file_system.h"

namespace bigindex {

// File services that try creating, renaming and removing a file again, with
// a growing wait, while it fails with PassingError: on Windows, an antivirus
// or indexer opens every file just written for tens to hundreds of
// milliseconds, and a rename or removal in that window is refused. Any other
// failure, and the last passing one, reaches the caller at once.
//
// The waits are 10, 20, 40 ... 640 ms: eight attempts and 1.27 s of waiting
// in all per operation, many times what a scanner takes, yet short enough
// that a file held for good (the game itself, which the first pass already
// reports) does not look like a hang.
class RetryingFileSystem final : public FileSystem {
 public:
  using Sleep = std::function<void(std::chrono::milliseconds)>;
  static constexpr int kAttempts = 8;
  static constexpr std::chrono::milliseconds kFirstWait{10};

  RetryingFileSystem(std::unique_ptr<FileSystem> files, Sleep sleep);
  // Over files that the caller keeps.
  RetryingFileSystem(FileSystem& files, Sleep sleep);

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
  void RemoveLeftover(const std::filesystem::path& path) override;

 private:
  void Retry(const std::function<void()>& attempt);

  std::unique_ptr<FileSystem> owned_;
  FileSystem& files_;
  Sleep sleep_;
};

}  // namespace bigindex
