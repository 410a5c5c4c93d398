#include "platform/huge_page_heap_posix.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace bigindex {
namespace {

constexpr size_t kHeapStepBytes = size_t{64} << 20;
constexpr size_t kHugePageBytes = size_t{2} << 20;
// glibc's largest threshold for serving a block by its own mapping instead of
// from the heap (mallopt(3)), and a trim threshold above the step.
constexpr int kMostHeapBlockBytes = 32 << 20;
constexpr int kTrimBytes = 128 << 20;

uintptr_t HeapEnd() { return reinterpret_cast<uintptr_t>(::sbrk(0)); }

}  // namespace

void AdviseHugePagesForHeap() {
  if (::mallopt(M_MMAP_THRESHOLD, kMostHeapBlockBytes) == 0 ||
      ::mallopt(M_TRIM_THRESHOLD, kTrimBytes) == 0 ||
      ::mallopt(M_TOP_PAD, int(kHeapStepBytes)) == 0) {
    return;
  }
  // The main heap grows by brk (M_TOP_PAD's unit, mallopt(3)): a block larger
  // than what is left of it makes it grow by a step, whose whole huge pages
  // are then advised.
  const uintptr_t before = HeapEnd();
  void* volatile grown = std::malloc(kHugePageBytes);
  std::free(grown);
  const uintptr_t start = (before + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const uintptr_t end = HeapEnd() & ~(kHugePageBytes - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace bigindex
