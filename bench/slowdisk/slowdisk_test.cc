// The emulated disk keeps the times of its profile: the real bench_slowdisk
// mounted over a temp folder, read by threads at once. Needs FUSE, so not
// part of the unit tests: bench/test-slowdisk runs it. What is checked is the
// disk's own timeline (how long it was busy, how many seeks it made), which
// does not depend on how fast the machine ran the threads: reads meant to
// come at once are gathered by the disk before it serves them. Of the wall
// clock only the lower bound is checked, exact since the disk never serves
// early; how close FUSE comes to the profile is measured by bench/run --disk.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace {

using Seconds = std::chrono::duration<double>;
using bigindex::testing::TempFolder;

constexpr uint64_t kPage = 4096;
// The disk's timeline counts in whole nanoseconds, rounded down per request.
constexpr double kRounding = 1e-6;

struct Served {
  uint64_t requests = 0;
  uint64_t bytes = 0;
  uint64_t most_in_flight = 0;
  double busy = 0;  // seconds
  uint64_t seeks = 0;
};

// A folder to show and bench_slowdisk mounted over it, unmounted at the end
// of the test whatever happens.
class MountedDisk {
 public:
  MountedDisk() {
    std::filesystem::create_directory(folder_ / "shown");
    std::filesystem::create_directory(folder_ / "view");
  }
  MountedDisk(const MountedDisk&) = delete;
  MountedDisk& operator=(const MountedDisk&) = delete;
  ~MountedDisk() { Unmount(); }

  // A sparse file of `size` bytes in the shown folder.
  void MakeFile(const std::string& name, uint64_t size) const {
    std::ofstream(folder_ / "shown" / name).close();
    std::filesystem::resize_file(folder_ / "shown" / name, size);
  }

  // With gather, the disk serves the reads in batches of that many.
  void Mount(const std::string& profile, int gather = 0) {
    std::vector<std::string> words = {SLOWDISK_PROGRAM, "--disk", profile, "--stats",
                                      folder_ / "stats"};
    if (gather > 0) words.insert(words.end(), {"--gather", std::to_string(gather)});
    words.insert(words.end(), {folder_ / "shown", folder_ / "view"});
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    daemon_ = ::fork();
    if (daemon_ == 0) {
      ::dup2(::open("/dev/null", O_WRONLY), STDERR_FILENO);  // its report is in the stats file
      ::execv(SLOWDISK_PROGRAM, argv.data());
      ::_exit(127);
    }
    ASSERT_GT(daemon_, 0);
    struct stat shown {
    }, view{};
    ::stat((folder_ / "shown").c_str(), &shown);
    for (int wait = 0; wait < 1000; ++wait) {
      if (::stat((folder_ / "view").c_str(), &view) == 0 && view.st_dev != shown.st_dev) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "bench_slowdisk did not mount in 10 s";
  }

  std::filesystem::path View(const std::string& name) const { return folder_ / "view" / name; }

  // Unmounts and returns what the disk reported.
  Served Unmount() {
    if (daemon_ <= 0) return {};
    const std::string command = "fusermount3 -u " + (folder_ / "view").string();
    if (std::system(command.c_str()) != 0) ::kill(daemon_, SIGTERM);
    int status = 0;
    ::waitpid(daemon_, &status, 0);
    daemon_ = -1;
    Served served;
    std::ifstream stats(folder_ / "stats");
    std::string word;
    uint64_t busy_ns = 0;
    stats >> word >> served.requests >> word >> served.bytes >> word >> served.most_in_flight >>
        word >> busy_ns >> word >> served.seeks;
    served.busy = double(busy_ns) * 1e-9;
    return served;
  }

 private:
  TempFolder folder_;
  pid_t daemon_ = -1;
};

// Reads one page at each offset, each from a thread of its own, all at once;
// returns the time from the start to the last page.
Seconds ReadAtOnce(const std::filesystem::path& file, const std::vector<uint64_t>& offsets) {
  const int fd = ::open(file.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);  // one page, one request
  std::latch start(std::ptrdiff_t(offsets.size()) + 1);
  std::vector<std::thread> readers;
  for (const uint64_t offset : offsets) {
    readers.emplace_back([&, offset] {
      char page[kPage];
      start.arrive_and_wait();
      EXPECT_EQ(::pread(fd, page, kPage, off_t(offset)), ssize_t(kPage));
    });
  }
  const auto begin = std::chrono::steady_clock::now();
  start.arrive_and_wait();
  for (auto& reader : readers) reader.join();
  const Seconds took = std::chrono::steady_clock::now() - begin;
  ::close(fd);
  return took;
}

// One page at each offset, one after another.
Seconds ReadInTurn(const std::filesystem::path& file, const std::vector<uint64_t>& offsets) {
  const int fd = ::open(file.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  const auto begin = std::chrono::steady_clock::now();
  char page[kPage];
  for (const uint64_t offset : offsets) {
    EXPECT_EQ(::pread(fd, page, kPage, off_t(offset)), ssize_t(kPage));
  }
  const Seconds took = std::chrono::steady_clock::now() - begin;
  ::close(fd);
  return took;
}

std::vector<uint64_t> Spaced(uint64_t first, uint64_t step, int count) {
  std::vector<uint64_t> offsets;
  for (int i = 0; i < count; ++i) offsets.push_back(first + uint64_t(i) * step);
  return offsets;
}

class SlowDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse here";
  }
};

struct ChannelCase {
  const char* profile;
  int channels;
  double latency_us;
  double megabytes_per_second;
  int readers;
};

class ChannelTest : public SlowDiskTest, public ::testing::WithParamInterface<ChannelCase> {};

// N pages read at once on K channels take ceil(N / K) turns of the latency
// and a page's transfer, and the first round's transfers queued on the link
// the channels share: not a latency more.
TEST_P(ChannelTest, ParallelReadsTakeOneLatencyPerRoundOfChannels) {
  const ChannelCase& disk = GetParam();
  MountedDisk mounted;
  mounted.MakeFile("file", 1 << 30);
  mounted.Mount(disk.profile, disk.readers);
  const double transfer = double(kPage) / (disk.megabytes_per_second * 1e6);
  const double rounds = std::ceil(double(disk.readers) / disk.channels);
  const double least = rounds * (disk.latency_us * 1e-6 + transfer);
  const Seconds took = ReadAtOnce(mounted.View("file"), Spaced(0, 1 << 20, disk.readers));
  const Served served = mounted.Unmount();
  EXPECT_EQ(served.requests, uint64_t(disk.readers));
  EXPECT_EQ(served.bytes, uint64_t(disk.readers) * kPage);
  EXPECT_EQ(served.most_in_flight, uint64_t(disk.readers));
  EXPECT_GE(served.busy, least - kRounding);
  EXPECT_LE(served.busy, least + (disk.channels - 1) * transfer + kRounding);
  EXPECT_GE(took.count(), served.busy);
}

INSTANTIATE_TEST_SUITE_P(Profiles, ChannelTest,
                         ::testing::Values(ChannelCase{"4,2000,1000", 4, 2000, 1000, 16},
                                           ChannelCase{"8,5000,530", 8, 5000, 530, 40},
                                           ChannelCase{"sata", 8, 90, 530, 64},
                                           ChannelCase{"nvme", 32, 70, 3000, 96}),
                         [](const auto& test) { return "Case" + std::to_string(test.index); });

// A file read through takes its bytes at the profile's bandwidth and a
// latency for each request, whatever the kernel's request sizes.
TEST_F(SlowDiskTest, ReadingThroughTakesTheBandwidth) {
  constexpr uint64_t kBytes = 16 << 20;
  MountedDisk mounted;
  mounted.MakeFile("file", kBytes);
  mounted.Mount("1,10,100");
  std::vector<char> buffer(1 << 20);
  const int fd = ::open(mounted.View("file").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const auto begin = std::chrono::steady_clock::now();
  while (::read(fd, buffer.data(), buffer.size()) > 0) {
  }
  const Seconds took = std::chrono::steady_clock::now() - begin;
  ::close(fd);
  const Served served = mounted.Unmount();
  EXPECT_EQ(served.bytes, kBytes);
  EXPECT_NEAR(served.busy, double(served.requests) * 10e-6 + double(kBytes) / 100e6, kRounding);
  EXPECT_GE(took.count(), served.busy);
}

// A seek and half a turn (4.2 ms at 7 200 rpm), plus at least the settling.
constexpr double kFarRead = 1e-3 + 60.0 / 7200 / 2;
// What a seek over a few GB adds to that, and a page's transfer, at most.
constexpr double kFarReadSlack = 0.5e-3;

struct SpinningCase {
  const char* what;
  uint64_t first;
  uint64_t step;
  int pages;
  uint64_t seeks;
  double least;  // on the disk's timeline
  double most;
};

class SpinningDiskTest : public SlowDiskTest, public ::testing::WithParamInterface<SpinningCase> {};

// Pages read one after another: far apart, each costs a seek; one after
// another, only their transfer at 160 MB/s, the first of them a seek.
TEST_P(SpinningDiskTest, SeeksOnlyForFarRequests) {
  const SpinningCase& reads = GetParam();
  MountedDisk mounted;
  mounted.MakeFile("file", 8ull << 30);
  mounted.Mount("hdd");
  const Seconds took =
      ReadInTurn(mounted.View("file"), Spaced(reads.first, reads.step, reads.pages));
  const Served served = mounted.Unmount();
  EXPECT_EQ(served.requests, uint64_t(reads.pages));
  EXPECT_EQ(served.seeks, reads.seeks);
  EXPECT_GE(served.busy, reads.least - kRounding);
  EXPECT_LT(served.busy, reads.most);
  EXPECT_GE(took.count(), served.busy);
}

constexpr double kNearPages = 63 * double(kPage) / 160e6;

INSTANTIATE_TEST_SUITE_P(
    Reads, SpinningDiskTest,
    ::testing::Values(SpinningCase{"far", 2ull << 30, 100 << 20, 8, 8, 8 * kFarRead,
                                   8 * (kFarRead + kFarReadSlack)},
                      SpinningCase{"near", 1ull << 30, kPage, 64, 1, kFarRead + kNearPages,
                                   kFarRead + kFarReadSlack + kNearPages}),
    [](const auto& test) { return std::string(test.param.what); });

// Pages asked for at once in no order are served in C-LOOK order: upwards
// from the first, then from the lowest, so that all but two of them are near
// their predecessor (124 KiB gaps turning by at 160 MB/s) and pay no seek.
TEST_F(SlowDiskTest, SpinningDiskServesWaitingRequestsInElevatorOrder) {
  constexpr int kPages = 32;
  constexpr uint64_t kStep = 128 << 10;
  MountedDisk mounted;
  mounted.MakeFile("file", 1 << 30);
  mounted.Mount("hdd", kPages);
  std::vector<uint64_t> offsets = Spaced(1 << 28, kStep, kPages);
  std::reverse(offsets.begin(), offsets.end());
  const Seconds took = ReadAtOnce(mounted.View("file"), offsets);
  const Served served = mounted.Unmount();
  EXPECT_EQ(served.most_in_flight, uint64_t(kPages));
  EXPECT_LE(served.seeks, 2u);
  const double near = double(kStep) / 160e6;
  EXPECT_GE(served.busy, kFarRead + (kPages - 2) * near);
  EXPECT_LT(served.busy, 2 * (kFarRead + kFarReadSlack) + kPages * near);
  EXPECT_GE(took.count(), served.busy);
}

}  // namespace
