// The two ways the POSIX file services read a batch: through io_uring, and
// with hinted preads where the system refuses a ring.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/posix_calls.h"
#include "support/temp_folder.h"

namespace bigindex {
namespace {

using testing::TempFolder;

// The real calls, counted; the ring refused when asked.
class CountingCalls final : public PosixCalls {
 public:
  explicit CountingCalls(bool refuse_ring) : refuse_ring_(refuse_ring) {}
  ssize_t Pread(int fd, void* buffer, size_t count, off_t offset) override {
    ++preads;
    return PosixCalls::Pread(fd, buffer, count, offset);
  }
  int RingSetup(unsigned entries, io_uring* ring) override {
    if (refuse_ring_) return -ENOSYS;
    ring_set_up = PosixCalls::RingSetup(entries, ring) == 0;
    return ring_set_up ? 0 : -ENOSYS;
  }
  int RingSubmitAndWait(io_uring* ring, unsigned wait) override {
    ++submits;
    return PosixCalls::RingSubmitAndWait(ring, wait);
  }

  int preads = 0;
  int submits = 0;
  bool ring_set_up = false;

 private:
  bool refuse_ring_;
};

TEST(ReadManyPosixTest, RingAndPreadsReadTheSameBytes) {
  const TempFolder folder;
  std::vector<uint8_t> bytes(1 << 20);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 13 + i / 4096);
  folder.Write("zdata_01.big", bytes);
  for (const bool refuse_ring : {false, true}) {
    SCOPED_TRACE(refuse_ring ? "preads" : "ring");
    const auto calls = std::make_shared<CountingCalls>(refuse_ring);
    const std::unique_ptr<RandomAccessFile> file =
        NewPosixFileSystem(calls)->OpenForRead(folder / "zdata_01.big");
    std::vector<std::array<uint8_t, 5>> outs(1000);
    std::vector<RandomAccessFile::ReadRequest> requests;
    for (size_t i = 0; i < outs.size(); ++i) requests.push_back({i * 1000 + i % 7, outs[i]});
    file->ReadMany(requests);
    for (const RandomAccessFile::ReadRequest& request : requests) {
      ASSERT_TRUE(std::equal(request.out.begin(), request.out.end(),
                             bytes.begin() + std::ptrdiff_t(request.offset)));
    }
    if (calls->ring_set_up) {
      EXPECT_EQ(calls->preads, 0);
      EXPECT_LE(calls->submits, 4);  // 256 reads a submission, 1000 reads
    } else {
      EXPECT_EQ(calls->preads, 1000);
      EXPECT_EQ(calls->submits, 0);
    }
  }
}

}  // namespace
}  // namespace bigindex
