#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <optional>
#include <string>

namespace bigindex {

// The SDL2 functions the window calls.
// clang-format off
#define BIGINDEX_SDL_FUNCTIONS(X)                                                    \
  X(Init) X(Quit) X(SetHint) X(GetError) X(CreateWindow) X(DestroyWindow)            \
  X(ShowWindow) X(SetWindowIcon) X(GetWindowSurface) X(UpdateWindowSurface)          \
  X(PollEvent) X(ShowSimpleMessageBox) X(RWFromConstMem) X(LoadBMP_RW)               \
  X(FreeSurface) X(FillRect) X(FillRects) X(MapRGB) X(UpperBlit) X(UpperBlitScaled)

// The SDL2_ttf functions that draw the caption.
#define BIGINDEX_TTF_FUNCTIONS(X)                                                    \
  X(Init) X(Quit) X(OpenFont) X(CloseFont) X(FontAscent) X(RenderUTF8_Blended)

// The fontconfig functions that find the caption's font as the desktop does.
#define BIGINDEX_FONTCONFIG_FUNCTIONS(X)                                             \
  X(InitLoadConfigAndFonts) X(ConfigDestroy) X(NameParse) X(ConfigSubstitute)       \
  X(DefaultSubstitute) X(FontMatch) X(PatternGetString) X(PatternDestroy)
// clang-format on

struct SdlLibrary {
#define BIGINDEX_SDL_POINTER(name) decltype(&SDL_##name) name = nullptr;
  BIGINDEX_SDL_FUNCTIONS(BIGINDEX_SDL_POINTER)
#undef BIGINDEX_SDL_POINTER
};

struct TtfLibrary {
#define BIGINDEX_TTF_POINTER(name) decltype(&TTF_##name) name = nullptr;
  BIGINDEX_TTF_FUNCTIONS(BIGINDEX_TTF_POINTER)
#undef BIGINDEX_TTF_POINTER
};

struct FontconfigLibrary {
#define BIGINDEX_FONTCONFIG_POINTER(name) decltype(&Fc##name) name = nullptr;
  BIGINDEX_FONTCONFIG_FUNCTIONS(BIGINDEX_FONTCONFIG_POINTER)
#undef BIGINDEX_FONTCONFIG_POINTER
};

// SDL2 is loaded only when a window is to be shown: a text-mode run or a check
// then starts without the fifty-odd libraries SDL brings with it (about 15 ms
// here, more than a small folder's whole run), and works where SDL is not
// installed. The table goes to the window, which owns it; the library stays
// loaded until the process ends. Returns nothing, with the reason in why_not,
// when it cannot be loaded.
std::optional<SdlLibrary> LoadSdl(std::string& why_not);

// SDL2_ttf, loaded the same way once SDL2 is, for the caption; a window
// without it has no caption. Returns nothing, with the reason in why_not,
// when it cannot be loaded.
std::optional<TtfLibrary> LoadTtf(std::string& why_not);

// fontconfig, loaded the same way, for the caption's font; without it the
// caption takes Debian's DejaVu Sans Bold. Returns nothing when it cannot be
// loaded.
std::optional<FontconfigLibrary> LoadFontconfig();

// The caption's font: fontconfig's bold sans-serif where fontconfig is
// installed and finds a font, Debian's DejaVu Sans Bold otherwise.
std::string CaptionFontFile();

}  // namespace bigindex
