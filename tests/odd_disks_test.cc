// Runs of the real executable on the file systems of memory cards and USB
// sticks, mounted through FUSE from Debian's packages: exFAT (exfat-fuse),
// which has no hard links, so the old index files are kept as copies, at
// every level of free space and through a rename that fails; and FAT
// (fusefat), which keeps no owners or permission bits. A machine without
// /dev/fuse, the tools (scripts/deps disks) or root, which the loop device
// and the mounts need, skips them with its reason.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fstream>
#include <iostream>

#include "catalogue/slot_names.h"
#include "support/archive_builder.h"
#include "support/expected_index.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace bigindex {
namespace {

using testing::ProgramResult;
using testing::RunCommand;
using testing::SampleArchive;
using testing::TempFolder;

enum class DiskKind { kExfat, kFat };

const char* ToolOf(DiskKind kind) {
  return kind == DiskKind::kExfat ? "/usr/sbin/mount.exfat-fuse" : "/usr/bin/fusefat";
}
const char* MakerOf(DiskKind kind) {
  return kind == DiskKind::kExfat ? "/usr/sbin/mkfs.exfat" : "/usr/sbin/mkfs.fat";
}

// Why such a disk cannot be mounted here, or "".
std::string WhyNoDisk(DiskKind kind) {
  if (::access("/dev/fuse", R_OK | W_OK) != 0) return "needs /dev/fuse";
  if (::geteuid() != 0) return "needs root, for the loop device and the mounts";
  for (const char* tool : {ToolOf(kind), MakerOf(kind), "/usr/sbin/losetup", "/usr/bin/umount"}) {
    if (::access(tool, X_OK) != 0) return std::string("needs ") + tool + " (scripts/deps disks)";
  }
  return "";
}

// Runs a set-up tool; "" when it succeeds, else why not. output: the first
// line it wrote.
std::string Run(const std::string& program, const std::vector<std::string>& arguments,
                std::string* output = nullptr) {
  const ProgramResult result = RunCommand(program, arguments);
  if (output) *output = result.out.substr(0, result.out.find('\n'));
  if (result.status == 0) return "";
  return program + " fails here: " + result.err.substr(0, result.err.find('\n'));
}

// A disk image of its own kind and size, mounted for the object's lifetime:
// exFAT through a loop device (exfat-fuse, as root, wants a block device),
// FAT straight from the image.
class MountedDisk {
 public:
  MountedDisk(DiskKind kind, uint64_t bytes) {
    const std::filesystem::path image = place_ / "image";
    std::filesystem::create_directory(mount_);
    std::ofstream(image).close();
    std::filesystem::resize_file(image, bytes);
    why_not_ = Run(MakerOf(kind), {image.string()});
    if (!why_not_.empty()) return;
    if (kind == DiskKind::kExfat) {
      why_not_ = Run("/usr/sbin/losetup", {"--find", "--show", image.string()}, &loop_);
      if (why_not_.empty()) why_not_ = Run(ToolOf(kind), {loop_, mount_.string()});
    } else {
      why_not_ = Run(ToolOf(kind), {image.string(), mount_.string(), "-o", "rw+"});
    }
    mounted_ = why_not_.empty();
  }
  ~MountedDisk() {
    if (mounted_) RunCommand("/usr/bin/umount", {mount_.string()});
    if (!loop_.empty()) RunCommand("/usr/sbin/losetup", {"--detach", loop_});
  }
  MountedDisk(const MountedDisk&) = delete;
  MountedDisk& operator=(const MountedDisk&) = delete;

  // Why the disk could not be made or mounted here (no loop device, say), or "".
  const std::string& WhyNot() const { return why_not_; }
  const std::filesystem::path& root() const { return mount_; }

 private:
  TempFolder place_;
  std::filesystem::path mount_ = place_ / "mount";
  std::string loop_;
  std::string why_not_;
  bool mounted_ = false;
};

uint64_t FreeBytes(const std::filesystem::path& path) {
  struct statvfs info {};
  EXPECT_EQ(::statvfs(path.c_str(), &info), 0);
  return uint64_t(info.f_bavail) * info.f_frsize;
}

uint64_t ClusterBytes(const std::filesystem::path& path) {
  struct statvfs info {};
  EXPECT_EQ(::statvfs(path.c_str(), &info), 0);
  return info.f_frsize;
}

// Three archives and their stale index files, fifa.fat large enough that its
// copy takes a few clusters.
std::filesystem::path Populate(const MountedDisk& disk) {
  const std::filesystem::path folder = disk.root() / "data";
  std::filesystem::create_directory(folder);
  const auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  for (int slot = 1; slot <= 3; ++slot) {
    write(ArchiveName(slot), SampleArchive(slot));
    write(BhName(slot), std::vector<uint8_t>(size_t(100 * slot), uint8_t(slot)));
  }
  write("fifa.fat", std::vector<uint8_t>(40000, 0xCC));
  return folder;
}

// Each file's name and bytes: these disks give every file one mode.
std::map<std::string, std::vector<uint8_t>> Contents(const std::filesystem::path& folder) {
  std::map<std::string, std::vector<uint8_t>> contents;
  for (const auto& [name, entry] : testing::Snapshot(folder)) contents[name] = entry.bytes;
  return contents;
}

// The archives as they are, and every index file new.
std::map<std::string, std::vector<uint8_t>> Completed(const std::filesystem::path& folder) {
  const TempFolder reference;
  std::map<std::string, std::vector<uint8_t>> complete;
  for (int slot = 1; slot <= 3; ++slot) {
    reference.Write(ArchiveName(slot), SampleArchive(slot));
    complete[ArchiveName(slot)] = testing::ReadFileBytes(folder / ArchiveName(slot));
  }
  complete.merge(testing::ExpectedIndexFiles(reference, {1, 2, 3}));
  return complete;
}

// Fills the disk with one file, a cluster at a time; returns its length.
uint64_t FillDisk(const std::filesystem::path& filler, uint64_t disk_bytes) {
  const uint64_t cluster = ClusterBytes(filler.parent_path());
  const std::vector<char> chunk(cluster, 'f');
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  EXPECT_GE(fd, 0);
  for (uint64_t written = 0; written < disk_bytes; written += cluster) {
    if (::write(fd, chunk.data(), chunk.size()) != ssize_t(chunk.size())) break;
  }
  ::close(fd);
  EXPECT_LT(FreeBytes(filler.parent_path()), cluster);
  return std::filesystem::file_size(filler);
}

// From a full disk up, a cluster more free space at each level, until the run
// can complete: every run that cannot fails with the disk-full sentence and
// leaves the folder, and the free space, exactly as they were; the first that
// can leaves every index file new and nothing of its own behind.
TEST(OddDiskTest, ExfatAtEveryLevelOfFreeSpace) {
  if (const std::string why = WhyNoDisk(DiskKind::kExfat); !why.empty()) GTEST_SKIP() << why;
  constexpr uint64_t kDiskBytes = 8 << 20;
  const MountedDisk disk(DiskKind::kExfat, kDiskBytes);
  if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();
  const std::filesystem::path folder = Populate(disk);
  const auto before = Contents(folder);
  const std::filesystem::path filler = disk.root() / "filler";
  const uint64_t filled = FillDisk(filler, kDiskBytes);
  const uint64_t cluster = ClusterBytes(disk.root());
  int levels = 0;
  for (;; ++levels) {
    ASSERT_LT(levels, 200) << "the run never completed";
    std::filesystem::resize_file(filler, filled - levels * cluster);
    const uint64_t free_space = FreeBytes(disk.root());
    SCOPED_TRACE(std::to_string(free_space) + " bytes free");
    const ProgramResult result = testing::RunBigindexIn(folder);
    if (result.status == 0) {
      EXPECT_EQ(Contents(folder), Completed(folder));
      std::cout << "exFAT: " << levels << " levels of free space failed, as they should; the run "
                << "completed with " << free_space << " bytes free\n";
      RecordProperty("failed_levels", levels);
      break;
    }
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.rfind("bigindex: Cannot write " + folder.string() + "/", 0), 0u)
        << result.err;
    EXPECT_TRUE(result.err.ends_with(
        ": No space left on device; if the disk is full, free some space, then run bigindex "
        "again. Nothing was changed.\n"))
        << result.err;
    EXPECT_EQ(Contents(folder), before);
    EXPECT_EQ(FreeBytes(disk.root()), free_space);
  }
  // The run needs room for every new file and for a copy of every old one.
  EXPECT_GT(levels, int(40000 / cluster));
}

// Without hard links the files replaced before a failed rename are put back
// from their copies: a file mounted over zdata_02.bh, in a mount namespace of
// the run's own, is busy.
TEST(OddDiskTest, ExfatPutsBackWhatAFailedRenameReplacedBefore) {
  if (const std::string why = WhyNoDisk(DiskKind::kExfat); !why.empty()) GTEST_SKIP() << why;
  if (::access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "needs unshare";
  // A chroot may not make a mount namespace of its own.
  const ProgramResult probe = RunCommand("/usr/bin/unshare", {"-m", "true"});
  if (probe.status != 0)
    GTEST_SKIP() << "unshare -m is refused here: " << probe.err.substr(0, probe.err.find('\n'));
  const MountedDisk disk(DiskKind::kExfat, 8 << 20);
  if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();
  const std::filesystem::path folder = Populate(disk);
  const auto before = Contents(folder);
  const TempFolder elsewhere;
  const ProgramResult result = RunCommand(
      "/usr/bin/unshare",
      {"-m", "sh", "-c",
       R"(cp "$1/zdata_02.bh" "$2/busy" && mount --bind "$2/busy" "$1/zdata_02.bh" &&
          exec "$0" --no-window "$1")",
       testing::BigindexExecutable().string(), folder.string(), elsewhere.path().string()});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "bigindex: Cannot replace " + folder.string() +
                            "/zdata_02.bh: Device or resource busy; the index files replaced "
                            "before it were put back (zdata_01.bh), so nothing was changed.\n");
  EXPECT_EQ(Contents(folder), before);
}

// fchown and fchmod fail with ENOSYS on FAT, which no longer stops a run
// from replacing the index files, its own of an earlier run among them.
TEST(OddDiskTest, FatReplacesTheFilesOfAnEarlierRun) {
  if (const std::string why = WhyNoDisk(DiskKind::kFat); !why.empty()) GTEST_SKIP() << why;
  const MountedDisk disk(DiskKind::kFat, 8 << 20);
  if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();
  const std::filesystem::path folder = Populate(disk);
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const ProgramResult result = testing::RunBigindexIn(folder);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Contents(folder), Completed(folder));
  }
  EXPECT_EQ(testing::RunBigindex({"--check", folder.string()}).status, 0);
}

}  // namespace
}  // namespace bigindex
