#include "platform/huge_page_heap_posix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace bigindex {
namespace {

// The value of a field ("THPeligible:", "VmFlags:") of the mapping that holds
// address, from /proc/self/smaps; "" when there is none.
std::string MappingField(const void* address, const std::string& field) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<uintptr_t>(address);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    uintptr_t from = 0;
    uintptr_t to = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> from >> dash >> to && dash == '-') inside = from <= at && at < to;
    if (inside && line.rfind(field, 0) == 0) return line.substr(field.size());
  }
  return "";
}

bool AdvisedForHugePages(const std::string& flags) {
  std::istringstream words(flags);
  for (std::string flag; words >> flag;) {
    if (flag == "hg") return true;
  }
  return false;
}

// Why the system gives the heap no huge pages, or "" when it may.
std::string WhyNoHugePages() {
  const char* const kModes = "/sys/kernel/mm/transparent_hugepage/enabled";
  std::ifstream enabled(kModes);
  std::string modes;
  if (!std::getline(enabled, modes)) return std::string("cannot read ") + kModes;
  if (modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos)
    return "";
  return "this system gives no transparent huge pages: " + modes;
}

// A catalogue's worth of memory, allocated after the advice, lies in memory
// the system backs by huge pages (its first bytes may lie below the first
// whole huge page). Where the system gives huge pages to every large mapping
// ("always"), that alone would pass without the advice: the block must also
// lie in the advised heap (MADV_HUGEPAGE shows as "hg").
TEST(HugePageHeapTest, BlocksAllocatedAfterTheAdviceMayHaveHugePages) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer's allocator keeps a heap of its own";
#endif
  if (const std::string why = WhyNoHugePages(); !why.empty()) GTEST_SKIP() << why;
  AdviseHugePagesForHeap();
  constexpr size_t kBytes = 8 << 20;
  auto* block = static_cast<char*>(std::malloc(kBytes));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::atoi(MappingField(block + kBytes / 2, "THPeligible:").c_str()), 1);
  EXPECT_TRUE(AdvisedForHugePages(MappingField(block + kBytes / 2, "VmFlags:")));
  std::free(block);
}

}  // namespace
}  // namespace bigindex
