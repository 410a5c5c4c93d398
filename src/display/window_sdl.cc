#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "display/artwork.h"
#include "display/completion_text.h"
#include "display/layout.h"
#include "display/message_box_text.h"
#include "display/sdl_library.h"
#include "display/text_progress.h"
#include "display/window.h"
#include "display/window_geometry.h"
#include "language/language.h"
#include "platform/system.h"

namespace bigindex {
namespace {

constexpr char kWindowText[] = "Form1";
// The caption's font as fontconfig names it, and the file of Debian's
// fonts-dejavu-core taken where fontconfig is missing.
constexpr char kCaptionFontPattern[] = "sans-serif:bold";
constexpr char kFallbackCaptionFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// X11 and SDL draw in device pixels, and desktops that scale do so for the
// whole window; the layout is drawn at 15 twips to a pixel.
constexpr int kDotsPerInch = kStandardDotsPerInch;

// Frees with the function of the library that made the surface.
struct SurfaceDeleter {
  decltype(&SDL_FreeSurface) free_surface = nullptr;
  void operator()(SDL_Surface* surface) const { free_surface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface LoadPicture(const SdlLibrary& sdl, std::span<const uint8_t> bmp) {
  return Surface(sdl.LoadBMP_RW(sdl.RWFromConstMem(bmp.data(), int(bmp.size())), 1),
                 SurfaceDeleter{sdl.FreeSurface});
}

void FillArea(const SdlLibrary& sdl, SDL_Surface* surface, const PixelRect& rect, Uint32 colour) {
  const SDL_Rect area{rect.left, rect.top, rect.width, rect.height};
  sdl.FillRect(surface, &area, colour);
}

// A one-pixel border inside rect, as the shapes of the layout have.
void DrawOutline(const SdlLibrary& sdl, SDL_Surface* surface, const PixelRect& rect,
                 Uint32 colour) {
  const int right = rect.left + rect.width - 1;
  const int bottom = rect.top + rect.height - 1;
  const SDL_Rect sides[] = {{rect.left, rect.top, rect.width, 1},
                            {rect.left, bottom, rect.width, 1},
                            {rect.left, rect.top, 1, rect.height},
                            {right, rect.top, 1, rect.height}};
  sdl.FillRects(surface, sides, int(std::size(sides)), colour);
}

// The file of fontconfig's best match for the pattern, as a desktop would
// pick it among the fonts installed, wherever the system keeps them; empty
// when fontconfig finds no font at all.
std::string MatchedFont(const FontconfigLibrary& fontconfig, const char* pattern_text) {
  FcConfig* const config = fontconfig.InitLoadConfigAndFonts();
  if (!config) return {};
  std::string file;
  if (FcPattern* const pattern =
          fontconfig.NameParse(reinterpret_cast<const FcChar8*>(pattern_text))) {
    fontconfig.ConfigSubstitute(config, pattern, FcMatchPattern);
    fontconfig.DefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* const match = fontconfig.FontMatch(config, pattern, &result)) {
      FcChar8* path = nullptr;
      if (fontconfig.PatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
      }
      fontconfig.PatternDestroy(match);
    }
    fontconfig.PatternDestroy(pattern);
  }
  fontconfig.ConfigDestroy(config);
  return file;
}

}  // namespace

std::string CaptionFontFile() {
  if (const std::optional<FontconfigLibrary> fontconfig = LoadFontconfig()) {
    if (std::string file = MatchedFont(*fontconfig, kCaptionFontPattern); !file.empty()) {
      return file;
    }
  }
  return kFallbackCaptionFont;
}

namespace {

// Draws the caption into the picture, where SDL2_ttf and a font are
// installed. Without them the window opens without its caption: returns
// why, or nothing once the caption is drawn.
std::string DrawCaption(const SdlLibrary& sdl, SDL_Surface* picture) {
  std::string why_not;
  const std::optional<TtfLibrary> ttf = LoadTtf(why_not);
  if (!ttf) return why_not;
  if (ttf->Init() != 0) return Localized(TextCode::ttf_unavailable);
  const CaptionPlace place = CaptionPlaceAt(kDotsPerInch);
  const std::string font_file = CaptionFontFile();
  if (TTF_Font* font = ttf->OpenFont(font_file.c_str(), place.size)) {
    const SDL_Color colour{kCaptionRed, kCaptionGreen, kCaptionBlue, 255};
    const Surface text(
        ttf->RenderUTF8_Blended(font, Localized(TextCode::window_caption).c_str(), colour),
        SurfaceDeleter{sdl.FreeSurface});
    if (text) {
      SDL_Rect where{place.centre - text->w / 2, place.baseline - ttf->FontAscent(font), 0, 0};
      sdl.UpperBlit(text.get(), nullptr, picture, &where);
    }
    ttf->CloseFont(font);
  } else {
    why_not = Localized(TextCode::caption_font_unavailable, {.file = font_file});
  }
  ttf->Quit();
  return why_not;
}

// SDL's X11 message box neither wraps its text nor takes a carriage return
// for a line break.
std::string BoxText(std::string lines) {
  std::replace(lines.begin(), lines.end(), '\r', '\n');
  return lines;
}

class SdlWindow final : public Progress {
 public:
  // no_caption: why the picture has no caption, or nothing.
  SdlWindow(const SdlLibrary& sdl, SDL_Window* window, Surface background, std::string no_caption)
      : sdl_(sdl),
        window_(window),
        background_(std::move(background)),
        no_caption_(std::move(no_caption)) {}

  ~SdlWindow() override {
    sdl_.DestroyWindow(window_);
    sdl_.Quit();
  }

  void SetProgress(int done, int total) override { fill_ = FillTwips(done, total); }

  void Show() override {
    if (!no_caption_.empty()) {
      terminal_.ShowWarning({MessageCode::caption_unavailable, {.reason = no_caption_}});
    }
    sdl_.ShowWindow(window_);  // on X11, returns once the window is mapped
    Paint();
  }

  void ProcessEvents() override {
    // A request to close the window is dropped with the rest: the run goes on.
    SDL_Event event;
    while (sdl_.PollEvent(&event)) {
    }
    Paint();
  }

  void ShowCompletion(const RunSummary& summary) override {
    const std::string text = BoxLines(CompletionLines(summary, DecimalSeparator()));
    if (ShowMessage(0, TextCode::title_information, BoxText(WrapCompletionForMessageBox(text))))
      return;
    terminal_.ShowWarning({MessageCode::message_box_unavailable, {.reason = sdl_.GetError()}});
    terminal_.ShowCompletion(summary);
  }

  void ShowWarning(const Message& warning) override {
    terminal_.ShowWarning(warning);
    ShowMessage(SDL_MESSAGEBOX_WARNING, TextCode::title_warning,
                BoxText(WrapForMessageBox(WarningBoxText(warning))));
  }

  // On stderr too, where a script that started the program finds it.
  void ShowError(const Message& failure) override {
    terminal_.ShowError(failure);
    ShowMessage(SDL_MESSAGEBOX_ERROR, TextCode::title_error,
                BoxText(WrapForMessageBox(FailureText(failure))));
  }

 private:
  void Paint() {
    SDL_Surface* screen = sdl_.GetWindowSurface(window_);
    if (!screen) return;
    sdl_.UpperBlitScaled(background_.get(), nullptr, screen, nullptr);
    const Uint32 outline = sdl_.MapRGB(screen->format, 0, 0, 0);
    DrawOutline(sdl_, screen, TrackRect(kDotsPerInch), outline);
    const PixelRect fill = FillRect(fill_, kDotsPerInch);
    if (fill.width > 0) {
      FillArea(sdl_, screen, fill, sdl_.MapRGB(screen->format, 0, 0, 255));
      DrawOutline(sdl_, screen, fill, outline);
    }
    sdl_.UpdateWindowSurface(window_);
  }

  // Flags 0: no icon. SDL's X11 box draws no icon for any flag, so the title
  // tells an error from the rest; it needs the server's core fonts and fails
  // without them.
  bool ShowMessage(Uint32 flags, TextCode title, const std::string& text) {
    return sdl_.ShowSimpleMessageBox(flags, Localized(title).c_str(), text.c_str(), window_) == 0;
  }

  const SdlLibrary sdl_;  // the window's own table of SDL's functions
  SDL_Window* window_;
  Surface background_;
  std::string no_caption_;
  TextProgress terminal_{stdout, stderr, false};
  float fill_ = 0;
};

std::unique_ptr<Progress> Fail(const SdlLibrary& sdl, std::string& why_not, TextCode what) {
  why_not = Localized(what) + " (" + sdl.GetError() + ")";
  sdl.Quit();
  return nullptr;
}

// Sends stderr to /dev/null for its lifetime. The display libraries under SDL
// print their own lines when they fail (libwayland: "error: XDG_RUNTIME_DIR
// is invalid or not set in the environment."), before the one line that says
// what bigindex does about it.
class QuietStderr {
 public:
  QuietStderr() : saved_(::dup(STDERR_FILENO)) {
    std::fflush(stderr);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, STDERR_FILENO);
      ::close(null);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;
  ~QuietStderr() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

// SDL_Init, quietly.
int InitVideo(const SdlLibrary& sdl) {
  const QuietStderr quiet;
  return sdl.Init(SDL_INIT_VIDEO);
}

// The video drivers of the displays named by the environment, in SDL's order;
// without them SDL would settle for an off-screen one.
std::string DisplayDrivers() {
  std::string drivers;
  if (std::getenv("DISPLAY")) drivers = "x11";
  if (std::getenv("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

}  // namespace

std::unique_ptr<Progress> OpenProgressWindow(std::string& why_not) {
  const std::string drivers = DisplayDrivers();
  if (drivers.empty()) {
    why_not = Localized(TextCode::no_display);
    return nullptr;
  }
  const std::optional<SdlLibrary> sdl = LoadSdl(why_not);
  if (!sdl) return nullptr;
  sdl->SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  // Ctrl+C and kill end the program as they would without a window.
  sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (InitVideo(*sdl) != 0) return Fail(*sdl, why_not, TextCode::display_unavailable);
  Surface background = LoadPicture(*sdl, BackgroundPicture());
  if (!background) return Fail(*sdl, why_not, TextCode::window_picture_unavailable);
  std::string no_caption = DrawCaption(*sdl, background.get());
  const PixelRect size = WindowRect(kDotsPerInch);
  SDL_Window* window = sdl->CreateWindow(
      kWindowText, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
      SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
  if (!window) return Fail(*sdl, why_not, TextCode::window_not_created);
  if (const Surface icon = LoadPicture(*sdl, IconPicture())) sdl->SetWindowIcon(window, icon.get());
  return std::make_unique<SdlWindow>(*sdl, window, std::move(background), std::move(no_caption));
}

void ShowBox(BoxKind kind, const std::string& text) {
  (void)kind;
  (void)text;
}

std::unique_ptr<FolderDialog> NewDataFolderDialog(const std::filesystem::path& program) {
  (void)program;
  return nullptr;
}

}  // namespace bigindex
