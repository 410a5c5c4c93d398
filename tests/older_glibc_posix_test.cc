// The portable program's stand-ins for what the oldest glibc lacks, against
// this machine's glibc, which has the real ones.
#include <dlfcn.h>
#include <link.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <exception>
#include <string>

#include <gtest/gtest.h>

// Defined in src/platform/older_glibc_posix.cc.
extern "C" int __wrap__dl_find_object(void* address, dl_find_object* result);
extern "C" unsigned long __wrap___isoc23_strtoul(const char* text, char** end, int base);

namespace {

int LocalFunction() { return 1; }

// The unwinder reads only the unwind tables of what the call finds: both
// calls find the same object's, or neither finds one.
TEST(OlderGlibcTest, FindObjectFindsWhatGlibcFinds) {
  int on_the_stack = 0;
  void* const addresses[] = {
      reinterpret_cast<void*>(&LocalFunction),
      reinterpret_cast<void*>(&dlopen),
      reinterpret_cast<void*>(&std::terminate),
      &on_the_stack,
      nullptr,
  };
  for (void* address : addresses) {
    SCOPED_TRACE(address);
    dl_find_object real{};
    dl_find_object ours{};
    const int real_answer = _dl_find_object(address, &real);
    ASSERT_EQ(__wrap__dl_find_object(address, &ours), real_answer);
    if (real_answer != 0) continue;
    EXPECT_EQ(ours.dlfo_eh_frame, real.dlfo_eh_frame);
    EXPECT_LE(ours.dlfo_map_start, address);
    EXPECT_GT(ours.dlfo_map_end, address);
  }
}

// C23's strtoul, as glibc 2.38 has it: the older one's answers, and "0b"
// numbers where the base is 0 or 2.
TEST(OlderGlibcTest, StrtoulReadsAsC23Does) {
  const std::string all_ones = "0b" + std::string(64, '1');
  const std::string too_long = "0b1" + std::string(64, '0');
  struct Case {
    std::string text;
    int base;
    unsigned long value;
    size_t read;  // characters taken
    int error;
  } const cases[] = {
      {"42 rest", 10, 42, 2, 0},
      {"0x1f", 0, 31, 4, 0},
      {"017", 0, 15, 3, 0},
      {"0b101", 0, 5, 5, 0},
      {"0B101", 2, 5, 5, 0},
      {"0b101", 10, 0, 1, 0},
      {"0b101", 16, 0xb101, 5, 0},
      {"  +0b11x", 0, 3, 7, 0},
      {"-0b1", 2, ULONG_MAX, 4, 0},
      {"0b", 2, 0, 1, 0},
      {"0b2", 0, 0, 1, 0},
      {all_ones, 2, ULONG_MAX, all_ones.size(), 0},
      {"-" + all_ones, 0, 1, all_ones.size() + 1, 0},
      {too_long, 0, ULONG_MAX, too_long.size(), ERANGE},
      {"-" + too_long, 2, ULONG_MAX, too_long.size() + 1, ERANGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " in base " + std::to_string(c.base));
    errno = 0;
    char* end = nullptr;
    EXPECT_EQ(__wrap___isoc23_strtoul(c.text.c_str(), &end, c.base), c.value);
    EXPECT_EQ(static_cast<size_t>(end - c.text.c_str()), c.read);
    EXPECT_EQ(errno, c.error);
  }
}

}  // namespace
