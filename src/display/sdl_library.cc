/*
 * Loads SDL2, SDL2_ttf and fontconfig at run time with dlopen, and fills each table of function
 * pointers by looking up every name in its X-macro list, with the library's prefix added. Each
 * public loader builds an empty table, hands it to the matching Load, and returns it only when
 * every symbol was bound. SDL2 and SDL2_ttf report the first failure as localized text in why_not.
 * Fontconfig reports nothing. No handle is closed here, so the bound pointers stay usable.
 */
#include "display/sdl_library.h"

#include <dlfcn.h>

#include "language/language.h"

namespace bigindex {
namespace {

constexpr char kSdlSoname[] = "libSDL2-2.0.so.0";
constexpr char kTtfSoname[] = "libSDL2_ttf-2.0.so.0";
constexpr char kFontconfigSoname[] = "libfontconfig.so.1";

// Sets function to the library's symbol; false, with the reason in why_not,
// when the library has none.
template <typename Function>
bool Bind(void* library, const char* soname, const std::string& symbol, Function& function,
          std::string& why_not) {
  // A null from dlsym means the library lacks that symbol.
  function = reinterpret_cast<Function>(dlsym(library, symbol.c_str()));
  if (function) return true;
  why_not = Localized(TextCode::library_incomplete, {.file = soname, .name = symbol});
  return false;
}

// The whole table, or the name of the first thing missing.
bool Load(SdlLibrary& sdl, std::string& why_not) {
  // RTLD_NOW resolves the library's own references at open, so a broken install fails here rather
  // than at a later call. RTLD_LOCAL keeps its symbols out of the global namespace.
  void* const library = dlopen(kSdlSoname, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    // The localized reason comes first, then the loader's own text in parentheses.
    why_not = Localized(TextCode::sdl_unavailable) + " (" + dlerror() + ")";
    return false;
  }
// Each listed name becomes one Bind; X(Init), for example, binds "SDL_Init" into sdl.Init. The
// first missing symbol returns at once, so why_not names that one.
#define BIGINDEX_SDL_BIND(name) \
  if (!Bind(library, kSdlSoname, "SDL_" #name, sdl.name, why_not)) return false;
  BIGINDEX_SDL_FUNCTIONS(BIGINDEX_SDL_BIND)
#undef BIGINDEX_SDL_BIND
  return true;
}

bool Load(TtfLibrary& ttf, std::string& why_not) {
  void* const library = dlopen(kTtfSoname, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    why_not = Localized(TextCode::ttf_unavailable) + " (" + dlerror() + ")";
    return false;
  }
#define BIGINDEX_TTF_BIND(name) \
  if (!Bind(library, kTtfSoname, "TTF_" #name, ttf.name, why_not)) return false;
  BIGINDEX_TTF_FUNCTIONS(BIGINDEX_TTF_BIND)
#undef BIGINDEX_TTF_BIND
  return true;
}

bool Load(FontconfigLibrary& fontconfig) {
  void* const library = dlopen(kFontconfigSoname, RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  // The reason is discarded: a missing fontconfig only falls back to another font.
  std::string why_not;
#define BIGINDEX_FONTCONFIG_BIND(name) \
  if (!Bind(library, kFontconfigSoname, "Fc" #name, fontconfig.name, why_not)) return false;
  BIGINDEX_FONTCONFIG_FUNCTIONS(BIGINDEX_FONTCONFIG_BIND)
#undef BIGINDEX_FONTCONFIG_BIND
  return true;
}

}  // namespace

// The optional is empty on any failure, and why_not then holds the reason.
std::optional<SdlLibrary> LoadSdl(std::string& why_not) {
  SdlLibrary sdl;
  if (!Load(sdl, why_not)) return std::nullopt;
  return sdl;
}

std::optional<TtfLibrary> LoadTtf(std::string& why_not) {
  TtfLibrary ttf;
  if (!Load(ttf, why_not)) return std::nullopt;
  return ttf;
}

std::optional<FontconfigLibrary> LoadFontconfig() {
  FontconfigLibrary fontconfig;
  if (!Load(fontconfig)) return std::nullopt;
  return fontconfig;
}

}  // namespace bigindex
