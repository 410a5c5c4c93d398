#include "platform/cached_pages_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "support/temp_folder.h"

namespace bigindex {
namespace {

// A file of three and a half pages that was just written, so it is cached.
class CachedPagesTest : public ::testing::Test {
 protected:
  CachedPagesTest() {
    folder_.Write("file", std::vector<uint8_t>(size_));
    fd_ = ::open((folder_ / "file").c_str(), O_RDONLY);
  }
  ~CachedPagesTest() override { ::close(fd_); }

  const uint64_t page_ = uint64_t(::sysconf(_SC_PAGESIZE));
  const uint64_t size_ = 3 * page_ + page_ / 2;
  testing::TempFolder folder_;
  int fd_ = -1;
};

TEST_F(CachedPagesTest, HoldsTheRangesOfAFileJustWrittenAndNothingPastItsEnd) {
  const CachedPages cached(fd_, size_);
  EXPECT_TRUE(cached.AllCached(0, 5));
  EXPECT_TRUE(cached.AllCached(page_ - 2, 5));  // across a page boundary
  EXPECT_TRUE(cached.AllCached(size_ - 1, 1));  // the last byte, in the half page
  EXPECT_TRUE(cached.AllCached(size_, 0));
  EXPECT_FALSE(cached.AllCached(size_ - 1, page_));  // reaches a page past the end
  EXPECT_FALSE(cached.AllCached(4 * page_, 5));
}

TEST_F(CachedPagesTest, AnEmptyFileHoldsNothing) {
  const CachedPages cached(fd_, 0);
  EXPECT_FALSE(cached.AllCached(0, 5));
}

}  // namespace
}  // namespace bigindex
