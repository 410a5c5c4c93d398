#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace bigindex {

// A file opened for positional reads. Archives are hundreds of megabytes and
// only a few of their bytes matter, so nothing reads them whole.
class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;

  // The file's length in bytes, taken when it was opened.
  virtual uint64_t Size() const = 0;

  // Fills out with the bytes at offset; throws Error when they cannot all be
  // read. REQUIRES: offset + out.size() <= Size().
  virtual void ReadAt(uint64_t offset, std::span<uint8_t> out) const = 0;

  // The most unwanted bytes between two wanted ranges that are cheaper to read
  // through, with one read for both, than to skip with a read of its own. On
  // a warm cache, copying a page costs about as much as a read call here;
  // platforms whose calls cost more say so.
  virtual uint64_t ReadThroughBytes() const { return 4096; }

  // One read of a batch: out is filled with the bytes at offset.
  struct ReadRequest {
    uint64_t offset;
    std::span<uint8_t> out;
  };

  // Carries out every request, as many at once as the platform can, so that a
  // disk serves them in parallel instead of one after another. Throws the
  // Error that ReadAt would give for the first request, in the order given,
  // that cannot be read whole. REQUIRES: every request lies within Size().
  virtual void ReadMany(std::span<const ReadRequest> requests) const {
    for (const ReadRequest& request : requests) ReadAt(request.offset, request.out);
  }
};

// What stands at the path of an index file that a run is about to replace.
enum class TargetState {
  kMissing,   // nothing there
  kWritable,  // a file, or a link, that may be replaced
  kReadOnly,  // a file marked read-only: never replaced
  kInUse,     // held open by another program (Windows)
  kNotAFile,  // a folder or another kind of object
};

// The file services the run needs, and nothing more. Every failure throws
// Error with a sentence naming the file and the system's own reason.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // True when a regular file (or a link to one) stands at path.
  virtual bool IsFile(const std::filesystem::path& path) = 0;

  virtual TargetState InspectTarget(const std::filesystem::path& path) = 0;

  virtual std::unique_ptr<RandomAccessFile> OpenForRead(const std::filesystem::path& path) = 0;

  // Creates path anew (never through a link that stands there), writes bytes,
  // flushes them to the disk and closes the file, checking every step.
  virtual void WriteDurably(const std::filesystem::path& path, std::span<const uint8_t> bytes) = 0;

  // Replaces to with from in one step: a reader sees either the old or the new
  // file, never a mixture. A link at to is replaced itself, not followed.
  virtual void Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;

  // Removes a file, or does nothing when there is none.
  virtual void Remove(const std::filesystem::path& path) = 0;

  // Makes the folder's entries (the renames) durable.
  virtual void SyncFolder(const std::filesystem::path& folder) = 0;
};

// The platform's own file services.
std::unique_ptr<FileSystem> NewDiskFileSystem();

// A path as the user reads it in a message.
std::string DisplayPath(const std::filesystem::path& path);

}  // namespace bigindex
