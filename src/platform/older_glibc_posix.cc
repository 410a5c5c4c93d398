// Linked only into the portable program, whose libstdc++ and libgcc are
// static so that it runs on any glibc from 2.34 on. Debian 12's static
// libraries were built against glibc 2.36 and name two calls that glibc has
// only since 2.35 and 2.36. The program is linked with --wrap for each, so
// those libraries call the functions below instead, which give the same
// answers from calls that older glibc has.
#include <dlfcn.h>
#include <link.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

// x86-64 has no data-relative base for the unwinder (dlfo_eh_dbase).
static_assert(DLFO_STRUCT_HAS_EH_DBASE == 0, "set dlfo_eh_dbase on this target");

namespace {

struct Lookup {
  std::uintptr_t address;
  dl_find_object* result;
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
    } else if (segment.p_type == DLFO_EH_SEGMENT_TYPE) {
      eh_frame = reinterpret_cast<void*>(first);
    }
  }
  if (!holds) return 0;
  *lookup.result = {};
  lookup.result->dlfo_map_start = reinterpret_cast<void*>(start);
  lookup.result->dlfo_map_end = reinterpret_cast<void*>(end);
  lookup.result->dlfo_eh_frame = eh_frame;
  lookup.found = true;
  return 1;
}

}  // namespace

// GCC's unwinder finds the unwind tables of a throwing function with
// _dl_find_object (2.35); the same found through dl_iterate_phdr (2.2.5), as
// the unwinder did before glibc had the call. The link map stays null: the
// unwinder reads only the tables.
extern "C" int __wrap__dl_find_object(void* address, dl_find_object* result) {
  Lookup lookup{reinterpret_cast<std::uintptr_t>(address), result, false};
  dl_iterate_phdr(FillIfItHolds, &lookup);
  return lookup.found ? 0 : -1;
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
