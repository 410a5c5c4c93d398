#include "display/sdl_library.h"

#include <dlfcn.h>

namespace bigindex {
namespace {

constexpr char kSdlSoname[] = "libSDL2-2.0.so.0";

// The whole table, or the name of the first thing missing.
bool Load(SdlLibrary& sdl, std::string& why_not) {
  void* const handle = dlopen(kSdlSoname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    why_not = std::string("SDL2 cannot be loaded (") + dlerror() + ")";
    return false;
  }
#define BIGINDEX_SDL_LOAD(name)                                                    \
  sdl.name = reinterpret_cast<decltype(&SDL_##name)>(dlsym(handle, "SDL_" #name)); \
  if (!sdl.name) {                                                                 \
    why_not = std::string(kSdlSoname) + " has no function SDL_" #name;             \
    return false;                                                                  \
  }
  BIGINDEX_SDL_FUNCTIONS(BIGINDEX_SDL_LOAD)
#undef BIGINDEX_SDL_LOAD
  return true;
}

}  // namespace

std::optional<SdlLibrary> LoadSdl(std::string& why_not) {
  SdlLibrary sdl;
  if (!Load(sdl, why_not)) return std::nullopt;
  return sdl;
}

}  // namespace bigindex
