// The window's caption in every language, measured as the window draws it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "display/layout.h"
#include "display/sdl_library.h"
#include "display/window_geometry.h"
#include "language/language.h"

namespace bigindex {
namespace {

// The caption is centred at 292 pixels of a window 532 wide (at 96 dpi):
// wider than 480 pixels, it runs off the window's right edge. In its bold
// 17-pixel font that is about 50 characters of English; German, French or
// Portuguese put naturally take 440 to 460.
int WidestCaption() {
  const CaptionPlace place = CaptionPlaceAt(kStandardDotsPerInch);
  return 2 * std::min(place.centre, WindowRect(kStandardDotsPerInch).width - place.centre);
}

TEST(CaptionWidthTest, EveryLanguagesCaptionFitsTheWindow) {
  ASSERT_EQ(WidestCaption(), 480);
  std::string why_not;
  const std::optional<SdlLibrary> sdl = LoadSdl(why_not);
  if (!sdl) GTEST_SKIP() << "the caption cannot be measured: " << why_not;
  const std::optional<TtfLibrary> ttf = LoadTtf(why_not);
  if (!ttf || ttf->Init() != 0) GTEST_SKIP() << "the caption cannot be measured: " << why_not;
  const std::string font_file = CaptionFontFile();
  TTF_Font* font = ttf->OpenFont(font_file.c_str(), CaptionPlaceAt(kStandardDotsPerInch).size);
  if (!font) GTEST_SKIP() << "no caption font: " << font_file;
  std::vector<std::vector<std::string>> languages = {{}};  // English
  for (const BuiltInCatalogue& catalogue : BuiltInCatalogues())
    languages.push_back({std::string(catalogue.language)});
  for (const std::vector<std::string>& language : languages) {
    UseLanguages(language);
    const std::string caption = Localized(TextCode::window_caption);
    SDL_Surface* drawn = ttf->RenderUTF8_Blended(font, caption.c_str(), {255, 255, 255, 255});
    ASSERT_NE(drawn, nullptr) << caption;
    EXPECT_LE(drawn->w, WidestCaption()) << caption << " (" << font_file << ")";
    sdl->FreeSurface(drawn);
  }
  UseLanguages({});
  ttf->CloseFont(font);
  ttf->Quit();
}

}  // namespace
}  // namespace bigindex
