#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/messages.h"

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

  // True when the file is still the one opened, as it was then: same length,
  // same modification and change times, and still the file at its path.
  virtual bool Unchanged() const = 0;
};

// What stands at a path, links followed.
enum class PathKind {
  kMissing,       // nothing there
  kFile,          // a regular file
  kFolder,        // a folder
  kDanglingLink,  // a link whose target is missing (a drive not plugged in)
  kOther,         // a FIFO, a device or a socket
};

// What tells a file from another that later takes its name: its device and
// its number there (the volume's serial number and the file's ID on
// Windows), its length and its modification time, in the system's units.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t file = 0;
  uint64_t size = 0;
  int64_t modified = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What stands at the path of an index file that a run is about to replace.
enum class TargetState {
  kMissing,    // nothing there
  kWritable,   // a file, or a link, that may be replaced
  kReadOnly,   // a file marked read-only: never replaced (see ReadOnlyTargetCode)
  kInUse,      // held open by another program (Windows)
  kNotAFile,   // a folder or another kind of object
  kImmutable,  // marked immutable or append-only (Linux file attributes)
  kNotOwned,   // in a folder that lets only a file's owner replace it
  kDenied,     // its permissions deny replacing it (Windows)
};

// The message for a target marked read-only, whose cure each system names in
// its own way: the read-only mark in the file's Properties, or its mode.
MessageCode ReadOnlyTargetCode();

// Whether a folder lets this process create and rename files in it.
enum class FolderAccess {
  kWritable,
  kDenied,        // its permissions do not let this user write in it
  kReadOnlyDisk,  // it lies on a file system mounted read-only
  kImmutable,     // marked immutable or append-only (Linux file attributes)
};

// How a command holds a data folder: --check and --list share it with each
// other, a run holds it alone.
enum class HoldKind { kShared, kExclusive };

// The empty file of a data folder whose lock holds the folder: one byte far
// past its end, locked shared or exclusive. It stays after every command, for
// a run that removed it while another held it would let the next one lock a
// new file of that name while the first still writes. The lock is one the
// other builds meet too: bigindex.exe under Wine takes it as a lock of the
// Unix file, so a run of either build excludes the other, under any prefix.
inline constexpr char kLockFileName[] = "bigindex.lock";
inline constexpr uint64_t kLockedByte = uint64_t{1} << 40;

// A data folder held by one command: while it is held no run of the program
// changes the folder, and the hold ends with the process, however it ends.
// Opened before anything changes, so that the final flush cannot fail for
// want of a handle.
class FolderHold {
 public:
  virtual ~FolderHold() = default;

  // Makes the folder's entries (the renames) durable.
  virtual void Sync() = 0;
};

// The file services the run needs, and nothing more. Every failure throws
// Error with a sentence naming the file and the system's own reason.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // What stands at path. Only "no such file" is kMissing; any other failure
  // to look throws.
  virtual PathKind Examine(const std::filesystem::path& path) = 0;

  // How folder spells each of names, from one listing of its entries: the
  // result's ith holds the entries whose names equal names[i] case aside, as
  // they are spelled on disk; none when nothing there bears it, and more than
  // one where the file system tells case apart (ext4: zdata_02.big beside
  // ZDATA_02.BIG). Windows and Wine open a file whatever the case of its name,
  // so every spelling is the game's file. A name not listed is missing without
  // a look of its own, which under Wine reads through the whole folder each
  // time; a listed one is still to be examined. Throws when the folder cannot
  // be listed.
  virtual std::vector<std::vector<std::filesystem::path>> Spellings(
      const std::filesystem::path& folder, std::span<const std::filesystem::path> names) = 0;

  // The names of everything folder holds, as spelled on disk, "." and ".."
  // aside, in no order. Throws when the folder cannot be listed.
  virtual std::vector<std::filesystem::path> Entries(const std::filesystem::path& folder) = 0;

  virtual TargetState InspectTarget(const std::filesystem::path& path) = 0;

  // The identity of the regular file at path, or of the link that stands
  // there (not followed: a link kept beside an index file is itself); nothing
  // for anything else (nothing, a folder, a device).
  virtual std::optional<FileIdentity> Identify(const std::filesystem::path& path) = 0;

  virtual FolderAccess InspectFolder(const std::filesystem::path& folder) = 0;

  // Holds folder as kind says, through its lock file (created when absent),
  // or returns nothing when another command holds it in a way that excludes
  // this one. Where the lock file cannot be opened for writing (a read-only
  // disk, a folder or a lock file this user may not write) a reader goes on
  // unheld, and so does a run where the folder refuses it changes: that run
  // can change nothing, and its access checks say why. Anywhere else a run
  // fails.
  virtual std::unique_ptr<FolderHold> HoldFolder(const std::filesystem::path& folder,
                                                 HoldKind kind) = 0;

  // Opens a regular file for reading. Never waits: whatever else stands at
  // path (a FIFO swapped in, a device) fails at once.
  virtual std::unique_ptr<RandomAccessFile> OpenForRead(const std::filesystem::path& path) = 0;

  // Creates path anew (never through a link that stands there), writes bytes,
  // flushes them to the disk and closes the file, checking every step. The
  // new file takes the permission bits of the file at like, when there is one.
  virtual void WriteDurably(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                            const std::filesystem::path& like) = 0;

  // Replaces to with from in one step: a reader sees either the old or the new
  // file, never a mixture. A link at to is replaced itself, not followed.
  virtual void Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;

  // Makes copy a second name of the file at path, a hard link, which costs
  // nothing and keeps its owner, permissions and bytes; where the file system
  // has no hard links, a flushed copy of it. Returns false, making nothing,
  // when nothing stands at path. A link at path is kept itself, not followed.
  virtual bool KeepCopy(const std::filesystem::path& path, const std::filesystem::path& copy) = 0;

  // Removes a file, or does nothing when there is none.
  virtual void Remove(const std::filesystem::path& path) = 0;

  // Removes a file that a run of this program left (a temporary, a kept
  // copy), or does nothing when there is none, even where it has been marked
  // read-only since, which Remove refuses: the mark (a player's, or a tool's
  // that copied the folder) does not make the leftover the player's. Where
  // no mark stops a removal, as on POSIX systems, that is Remove.
  virtual void RemoveLeftover(const std::filesystem::path& path) { Remove(path); }
};

// The platform's own file services.
std::unique_ptr<FileSystem> NewDiskFileSystem();

// A path as the user reads it in a message.
std::string DisplayPath(const std::filesystem::path& path);

// The field that names path in a message: archive for an archive
// (zdata_NN.big, in any case), file for any other file.
MessageFields PathFields(const std::filesystem::path& path);

}  // namespace bigindex
