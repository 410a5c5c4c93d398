#include "platform/cached_pages_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace bigindex {
namespace {

// A file of three and a half pages that was just written, so it is cached.
class CachedPagesTest : public ::testing::Test {
 protected:
  CachedPagesTest() {
    std::ofstream(path_, std::ios::binary)
        .write(std::vector<char>(size_).data(), std::streamsize(size_));
    fd_ = ::open(path_.c_str(), O_RDONLY);
  }
  ~CachedPagesTest() override {
    ::close(fd_);
    std::filesystem::remove(path_);
  }

  const uint64_t page_ = uint64_t(::sysconf(_SC_PAGESIZE));
  const uint64_t size_ = 3 * page_ + page_ / 2;
  const std::filesystem::path path_ = std::filesystem::temp_directory_path() /
                                      ("bigindex-cached-pages-" + std::to_string(::getpid()));
  int fd_ = -1;
};

TEST_F(CachedPagesTest, HoldsTheRangesOfAFileJustWrittenAndNothingPastItsEnd) {
  const CachedPages cached(fd_, size_);
  EXPECT_TRUE(cached.Hold(0, 5));
  EXPECT_TRUE(cached.Hold(page_ - 2, 5));  // across a page boundary
  EXPECT_TRUE(cached.Hold(size_ - 1, 1));  // the last byte, in the half page
  EXPECT_TRUE(cached.Hold(size_, 0));
  EXPECT_FALSE(cached.Hold(size_ - 1, page_));  // reaches a page past the end
  EXPECT_FALSE(cached.Hold(4 * page_, 5));
}

TEST_F(CachedPagesTest, AnEmptyFileHoldsNothing) {
  const CachedPages cached(fd_, 0);
  EXPECT_FALSE(cached.Hold(0, 5));
}

}  // namespace
}  // namespace bigindex
