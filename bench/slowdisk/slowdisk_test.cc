// The emulated disk keeps the times of its profile: the real bench_slowdisk
// mounted over a temp folder, read by threads at once. Timed, so not part of
// the unit tests: bench/test-slowdisk runs it. The model never serves early,
// so the lower bounds are exact; the upper bounds leave room for the cost of
// FUSE itself and take the best of a few tries on a busy machine.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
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

struct Served {
  uint64_t requests = 0;
  uint64_t bytes = 0;
  uint64_t most_in_flight = 0;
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

  void Mount(const std::string& profile) {
    daemon_ = ::fork();
    if (daemon_ == 0) {
      ::dup2(::open("/dev/null", O_WRONLY), STDERR_FILENO);  // its report is in the stats file
      const std::string shown = folder_ / "shown", view = folder_ / "view",
                        stats = folder_ / "stats";
      ::execl(SLOWDISK_PROGRAM, SLOWDISK_PROGRAM, "--disk", profile.c_str(), "--stats",
              stats.c_str(), shown.c_str(), view.c_str(), static_cast<char*>(nullptr));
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
    stats >> word >> served.requests >> word >> served.bytes >> word >> served.most_in_flight;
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

// Runs a timed measurement three times, each try reading pages of its own
// (read pages stay cached), checks that none took less than `least`, and
// returns the fastest.
template <typename Measure>
double BestOfThree(double least, Measure measure) {
  double best = 1e9;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    const double took = Seconds(measure(attempt)).count();
    EXPECT_GE(took, least * 0.999) << "try " << attempt;
    best = std::min(best, took);
  }
  return best;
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
  // Whether the latency is long enough against FUSE's own round trip (tens
  // of microseconds here, more on a busy machine) for an upper bound to mean
  // anything.
  bool bounded_above;
};

class ChannelTest : public SlowDiskTest, public ::testing::WithParamInterface<ChannelCase> {};

// N pages read at once on K channels take ceil(N / K) turns of the latency
// and a page's transfer: not less, and far less than one after another.
TEST_P(ChannelTest, ParallelReadsTakeOneLatencyPerRoundOfChannels) {
  const ChannelCase& disk = GetParam();
  MountedDisk mounted;
  mounted.MakeFile("file", 1 << 30);
  mounted.Mount(disk.profile);
  const double turn = disk.latency_us * 1e-6 + double(kPage) / (disk.megabytes_per_second * 1e6);
  const double expected = std::ceil(double(disk.readers) / disk.channels) * turn;
  // The first round starts the daemon's worker threads.
  ReadAtOnce(mounted.View("file"), Spaced(0, 1 << 20, disk.readers));
  const double best = BestOfThree(expected, [&](int attempt) {
    return ReadAtOnce(mounted.View("file"), Spaced(uint64_t(attempt) << 28, 1 << 20, disk.readers));
  });
  const Served served = mounted.Unmount();
  EXPECT_EQ(served.requests, 4u * uint64_t(disk.readers));
  EXPECT_EQ(served.bytes, 4u * uint64_t(disk.readers) * kPage);
  if (!disk.bounded_above) return;
  EXPECT_LT(best, expected * 1.5 + 3e-3);
  EXPECT_EQ(served.most_in_flight, uint64_t(disk.readers));
}

INSTANTIATE_TEST_SUITE_P(Profiles, ChannelTest,
                         ::testing::Values(ChannelCase{"4,2000,1000", 4, 2000, 1000, 16, true},
                                           ChannelCase{"8,5000,530", 8, 5000, 530, 40, true},
                                           ChannelCase{"sata", 8, 90, 530, 64, false},
                                           ChannelCase{"nvme", 32, 70, 3000, 96, false}),
                         [](const auto& test) { return "Case" + std::to_string(test.index); });

// A file read through streams at the profile's bandwidth, whatever the
// kernel's request sizes.
TEST_F(SlowDiskTest, ReadingThroughTakesTheBandwidth) {
  constexpr uint64_t kBytes = 16 << 20;
  MountedDisk mounted;
  for (const char* name : {"file1", "file2", "file3"}) mounted.MakeFile(name, kBytes);
  mounted.Mount("1,10,100");
  const double expected = double(kBytes) / 100e6;
  const double best = BestOfThree(expected, [&](int attempt) {
    std::vector<char> buffer(1 << 20);
    const std::string name = "file" + std::to_string(attempt);
    const int fd = ::open(mounted.View(name).c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    const auto begin = std::chrono::steady_clock::now();
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    const auto took = std::chrono::steady_clock::now() - begin;
    ::close(fd);
    return took;
  });
  EXPECT_LT(best, expected * 1.3);
  EXPECT_EQ(mounted.Unmount().bytes, 3 * kBytes);
}

// A seek and half a turn (4.2 ms at 7 200 rpm), plus at least the settling.
constexpr double kFarRead = 1e-3 + 60.0 / 7200 / 2;

// The spinning disk: pages far apart cost a seek each; pages one after
// another only their transfer at 160 MB/s (the first of them a seek).
TEST_F(SlowDiskTest, SpinningDiskSeeksOnlyForFarRequests) {
  MountedDisk mounted;
  mounted.MakeFile("file", 8ull << 30);
  mounted.Mount("hdd");
  const double far = BestOfThree(8 * kFarRead, [&](int attempt) {
    return ReadInTurn(mounted.View("file"), Spaced(uint64_t(attempt) << 31, 100 << 20, 8));
  });
  EXPECT_LT(far, 8 * (kFarRead + 0.5e-3) + 5e-3);
  const double near = BestOfThree(kFarRead + 63 * double(kPage) / 160e6, [&](int attempt) {
    return ReadInTurn(mounted.View("file"),
                      Spaced((uint64_t(attempt) << 31) + (1 << 30), kPage, 64));
  });
  EXPECT_LT(near, 64 * kFarRead / 4);
}

// Pages asked for at once in no order are served in C-LOOK order: upwards
// from the first, then from the lowest, so that all but about two of them
// are near their predecessor (124 KiB gaps turning by at 160 MB/s) and pay
// no seek.
TEST_F(SlowDiskTest, SpinningDiskServesWaitingRequestsInElevatorOrder) {
  constexpr int kPages = 32;
  constexpr uint64_t kStep = 128 << 10;
  MountedDisk mounted;
  mounted.MakeFile("file", 1 << 30);
  mounted.Mount("hdd");
  ReadAtOnce(mounted.View("file"), Spaced(900 << 20, kPage, kPages));  // start the threads
  const double near = double(kStep) / 160e6;
  const double best = BestOfThree((kPages - 3) * near, [&](int attempt) {
    std::vector<uint64_t> offsets = Spaced(uint64_t(attempt) << 28, kStep, kPages);
    std::reverse(offsets.begin(), offsets.end());
    return ReadAtOnce(mounted.View("file"), offsets);
  });
  EXPECT_LT(best, 3 * kFarRead + kPages * near + 5e-3);
}

}  // namespace
