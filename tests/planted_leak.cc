// One leak of our own beside one of glibc's that tests/lsan-suppressions.txt
// names: under the sanitizer's suppressions LeakSanitizer must report exactly
// ours. A suppression that hid every leak, or one that missed glibc's frame,
// changes the count in its summary.

#include <argz.h>

#include <cstdlib>

namespace {

// Volatile, so that the compiler keeps both the allocation and its loss.
void* volatile planted;

void PlantLeakOfOurOwn() {
  planted = std::malloc(24);
  planted = nullptr;
}

// The allocation glibc leaves behind when newlocale builds its search path;
// out of line, so that the pointer dies with the function's frame.
[[gnu::noinline]] void LeaveGlibcsSearchPathAllocated() {
  char* path = nullptr;
  std::size_t length = 0;
  argz_add_sep(&path, &length, "/usr/lib/locale:/usr/share/locale", ':');
}

}  // namespace

int main() {
  PlantLeakOfOurOwn();
  LeaveGlibcsSearchPathAllocated();
  return 0;
}
