// Checks a screenshot of the progress window's client area after a run over
// ARCHIVES archives: the background picture everywhere but on the bar and the
// caption's band, the track's outline, and the fill at the width of the run's
// last step, each pixel exactly. The caption's band must hold letters in the
// caption's colour, on a background that may differ from the picture's only
// there; with --no-caption, it must be the picture's, exactly. At a DPI other
// than 96 the picture is stretched, so there the background need only be free
// of the fill's blue.
//
//   window_shot_check [--no-caption] SHOT.ppm BACKGROUND.bmp ARCHIVES [DPI]
//
// SHOT.ppm is a binary PPM (ImageMagick: convert shot.png -crop ... ppm:SHOT.ppm).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "display/layout.h"
#include "display/window_geometry.h"
#include "support/caption_band.h"

namespace {

using bigindex::PixelRect;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // top row first
  size_t Index(int x, int y) const { return size_t(y) * size_t(width) + size_t(x); }
  Rgb& At(int x, int y) { return pixels[Index(x, y)]; }
  Rgb At(int x, int y) const { return pixels[Index(x, y)]; }
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "window_shot_check: %s\n", message.c_str());
  std::exit(1);
}

std::vector<uint8_t> ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(std::string("cannot read ") + path);
  return {std::istreambuf_iterator<char>(in), {}};
}

Image ReadPpm(const char* path) {
  const std::vector<uint8_t> bytes = ReadAll(path);
  std::istringstream header(std::string(bytes.begin(), bytes.end()));
  std::string magic;
  int max_value = 0;
  Image image;
  header >> magic >> image.width >> image.height >> max_value;
  const size_t start = size_t(header.tellg()) + 1;
  const size_t count = size_t(image.width) * size_t(image.height);
  if (magic != "P6" || max_value != 255 || bytes.size() < start + 3 * count)
    Fail(std::string(path) + " is not an 8-bit binary PPM");
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = &bytes[start + 3 * i];
    image.pixels.push_back({p[0], p[1], p[2]});
  }
  return image;
}

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
         uint32_t(bytes[at + 3]) << 24;
}

// A bottom-up 24-bit BMP, as tools/make_artwork writes it.
Image ReadBmp(const char* path) {
  const std::vector<uint8_t> bytes = ReadAll(path);
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[28] != 24)
    Fail(std::string(path) + " is not a 24-bit BMP");
  Image image{int(Le32(bytes, 18)), int(Le32(bytes, 22)), {}};
  image.pixels.resize(size_t(image.width) * size_t(image.height));
  const size_t stride = (3 * size_t(image.width) + 3) / 4 * 4;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p =
          &bytes[Le32(bytes, 10) + size_t(image.height - 1 - y) * stride + 3 * size_t(x)];
      image.At(x, y) = {p[2], p[1], p[0]};
    }
  }
  return image;
}

// The picture that the window should show, and which part of it each pixel belongs to.
struct Expected {
  Image image;
  std::vector<const char*> part;

  void Fill(const PixelRect& rect, Rgb colour, const char* what) {
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
      for (int x = rect.left; x < rect.left + rect.width; ++x) {
        image.At(x, y) = colour;
        part[image.Index(x, y)] = what;
      }
    }
  }

  void Outline(const PixelRect& r, Rgb colour, const char* what) {
    if (r.width <= 0) return;
    Fill({r.left, r.top, r.width, 1}, colour, what);
    Fill({r.left, r.top + r.height - 1, r.width, 1}, colour, what);
    Fill({r.left, r.top, 1, r.height}, colour, what);
    Fill({r.left + r.width - 1, r.top, 1, r.height}, colour, what);
  }
};

constexpr char kBackground[] = "background picture";
constexpr char kCaption[] = "caption's band";
constexpr Rgb kOutline{0, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

// The core of a letter, drawn in the caption's colour; the edges of the
// letters, blended into the picture, are not counted.
bool IsCaptionColour(Rgb c) {
  const auto near = [](uint8_t got, uint8_t want) { return std::abs(int(got) - int(want)) <= 24; };
  return near(c.r, bigindex::kCaptionRed) && near(c.g, bigindex::kCaptionGreen) &&
         near(c.b, bigindex::kCaptionBlue);
}

// The fewest such pixels a caption of a few words has: a full stop alone,
// at 17 pixels to the em, has a handful.
constexpr int kFewestCaptionPixels = 300;

std::string Describe(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace

int main(int argc, char** argv) {
  const bool caption = !(argc > 1 && std::string(argv[1]) == "--no-caption");
  if (!caption) {
    --argc;
    ++argv;
  }
  if (argc != 4 && argc != 5)
    Fail("usage: window_shot_check [--no-caption] SHOT.ppm BACKGROUND.bmp ARCHIVES [DPI]");
  const Image shot = ReadPpm(argv[1]);
  const int archives = std::atoi(argv[3]);
  const int dpi = argc == 5 ? std::atoi(argv[4]) : bigindex::kStandardDotsPerInch;
  const bool stretched = dpi != bigindex::kStandardDotsPerInch;
  const PixelRect window = bigindex::WindowRect(dpi);
  Expected expected{ReadBmp(argv[2]), {}};
  if (stretched)
    expected.image = {window.width, window.height,
                      std::vector<Rgb>(size_t(window.width) * size_t(window.height))};
  if (shot.width != window.width || shot.height != window.height ||
      expected.image.width != window.width || expected.image.height != window.height)
    Fail("the screenshot and the picture must both be " + std::to_string(window.width) + " x " +
         std::to_string(window.height) + " pixels");

  const int32_t step = bigindex::ProgressStep(bigindex::kTrackWidthTwips, archives);
  const float fill_twips = float((archives + 1) * step);
  const PixelRect fill = bigindex::FillRect(fill_twips, dpi);
  expected.part.assign(expected.image.pixels.size(), kBackground);
  const PixelRect band = bigindex::testing::CaptionBand(dpi);
  if (caption) expected.Fill(band, {}, kCaption);
  expected.Outline(bigindex::TrackRect(dpi), kOutline, "track outline");
  expected.Fill(fill, kBlue, "fill");
  expected.Outline(fill, kOutline, "fill outline");

  int wrong = 0;
  int letters = 0;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const Rgb want = expected.image.At(x, y);
      const Rgb got = shot.At(x, y);
      const char* part = expected.part[expected.image.Index(x, y)];
      if (part == kCaption) {
        letters += IsCaptionColour(got);
        continue;
      }
      const bool unknown = stretched && part == kBackground;
      if (unknown ? !(got == kBlue) : got == want) continue;
      if (++wrong <= 10)
        std::fprintf(stderr, "window_shot_check: pixel %d,%d of the %s is %s, not %s\n", x, y, part,
                     Describe(got).c_str(), unknown ? "the fill's blue" : Describe(want).c_str());
    }
  }
  if (wrong > 0) Fail(std::to_string(wrong) + " pixels differ from the expected window");
  if (caption && letters < kFewestCaptionPixels)
    Fail("the caption's band, y " + std::to_string(band.top) + " to " +
         std::to_string(band.top + band.height - 1) + ", has " + std::to_string(letters) +
         " pixels in the caption's colour, fewer than " + std::to_string(kFewestCaptionPixels));
  std::printf(
      "window_shot_check: %d archives at %d dpi, fill %g twips = x %d to %d: every pixel as "
      "expected; caption: %d pixels in its colour\n",
      archives, dpi, double(fill_twips), fill.left, fill.left + fill.width - 1, letters);
  return 0;
}
