// Linked only into the portable program, which is built against the oldest
// glibc it runs on (cmake/glibc-floor.cmake) and has libstdc++ and libgcc
// linked in. Those static libraries were built against the host's newer
// glibc and name things of it that the oldest has not: a variable of glibc
// 2.32, and calls of 2.35 and 2.36 (and of 2.38, in Debian 13's), for which
// the program is linked with --wrap. Those libraries use the ones below
// instead, which give the same answers from what older glibc has.
#include <link.h>
#include <sys/random.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

// What _dl_find_object fills in (struct dl_find_object), as glibc 2.35's
// <dlfcn.h> lays it out on x86-64, which has neither a data-relative base
// (dlfo_eh_dbase) nor an entry count (dlfo_eh_count) there. A name of its
// own: the oldest glibc's headers lack the struct, and newer ones, which the
// tests compile this file with, have it.
struct FoundObject {
  unsigned long long flags;
  void* map_start;
  void* map_end;
  link_map* map;
  void* eh_frame;
  unsigned long long reserved[7];
};
static_assert(sizeof(FoundObject) == 96 && sizeof(void*) == 8, "set the layout of this target");

namespace {

struct Lookup {
  std::uintptr_t address;
  FoundObject* result;
  bool found;
};

// dl_iterate_phdr's callback: fills the result from the object whose
// loaded segments hold the address, and then stops the walk.
int FillIfItHolds(dl_phdr_info* object, std::size_t, void* data) {
  Lookup& lookup = *static_cast<Lookup*>(data);
  std::uintptr_t start = UINTPTR_MAX;
  std::uintptr_t end = 0;
  bool holds = false;
  void* eh_frame = nullptr;
  for (ElfW(Half) i = 0; i < object->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = object->dlpi_phdr[i];
    const std::uintptr_t first = object->dlpi_addr + segment.p_vaddr;
    if (segment.p_type == PT_LOAD) {
      const std::uintptr_t last = first + segment.p_memsz;
      if (first < start) start = first;
      if (last > end) end = last;
      if (lookup.address >= first && lookup.address < last) holds = true;
    } else if (segment.p_type == PT_GNU_EH_FRAME) {
      eh_frame = reinterpret_cast<void*>(first);
    }
  }
  if (!holds) return 0;
  *lookup.result = {};
  lookup.result->map_start = reinterpret_cast<void*>(start);
  lookup.result->map_end = reinterpret_cast<void*>(end);
  lookup.result->eh_frame = eh_frame;
  lookup.found = true;
  return 1;
}

}  // namespace

// GCC's unwinder finds the unwind tables of a throwing function with
// _dl_find_object (2.35); the same found through dl_iterate_phdr (2.2.5), as
// the unwinder did before glibc had the call. The link map stays null: the
// unwinder reads only the tables.
extern "C" int __wrap__dl_find_object(void* address, FoundObject* result) {
  Lookup lookup{reinterpret_cast<std::uintptr_t>(address), result, false};
  dl_iterate_phdr(FillIfItHolds, &lookup);
  return lookup.found ? 0 : -1;
}

// libstdc++ skips its atomic operations while __libc_single_threaded (2.32)
// says that the program has one thread. The program's own, always false:
// the operations are always atomic, as they were before glibc had the
// variable. (Defined rather than wrapped: GNU ld's --wrap is for calls, and
// crashes on this variable.) libc.so never sees it, since the program
// exports no symbol.
extern "C" {
char __libc_single_threaded = 0;
}

// libstdc++'s std::random_device may draw from arc4random (2.36). The
// program never makes one, but the library names the call; the same numbers
// from the kernel (getrandom, 2.25), which never answers 4 bytes in part.
extern "C" std::uint32_t __wrap_arc4random() {
  std::uint32_t value;
  while (getrandom(&value, sizeof value, 0) != sizeof value) {
    if (errno != EINTR) std::abort();
  }
  return value;
}

// Debian 13's libstdc++ reads its tunables with C23's strtoul (2.38), which
// differs from the older one in one thing: where the base is 0 or 2, it
// also takes a number written with the prefix "0b".
extern "C" unsigned long __wrap___isoc23_strtoul(const char* text, char** end, int base) {
  const char* number = text;
  while (std::isspace(static_cast<unsigned char>(*number))) ++number;
  const bool negative = *number == '-';
  if (*number == '+' || *number == '-') ++number;
  const bool binary_prefix = (base == 0 || base == 2) && number[0] == '0' &&
                             (number[1] == 'b' || number[1] == 'B') &&
                             (number[2] == '0' || number[2] == '1');
  if (!binary_prefix) return std::strtoul(text, end, base);
  const int errno_before = errno;
  errno = 0;
  const unsigned long value = std::strtoul(number + 2, end, 2);
  // Past the largest value, the answer is the largest, whatever the sign.
  if (errno == ERANGE) return value;
  errno = errno_before;
  return negative ? 0 - value : value;
}
