#pragma once

#include <cstdint>

namespace bigindex {

// The window's layout in pixels, from the twips of display/layout.h, for a display
// of dots_per_inch (96 gives 15 twips to a pixel). Every edge is rounded to
// the nearest pixel on its own, so shapes that share an edge in twips share it
// in pixels, and a width is the distance between two rounded edges.

inline constexpr int kStandardDotsPerInch = 96;

struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The nearest pixel to a position in twips.
int PixelFromTwips(double twips, int dots_per_inch);

// The client area: 532 x 140 at 96 dpi.
PixelRect WindowRect(int dots_per_inch);

// The track: x 80 to 504 and y 24 to 48 at 96 dpi.
PixelRect TrackRect(int dots_per_inch);

// Where the caption goes: its centre, its baseline and its font's size (the
// em, in pixels), on a display of dots_per_inch.
struct CaptionPlace {
  int centre = 0;
  int baseline = 0;
  int size = 0;
};
CaptionPlace CaptionPlaceAt(int dots_per_inch);

// The fill's growth per step: the track's width shared among the archives and
// fifa.fat, rounded to the nearest twip, halves going to the even one.
int32_t ProgressStep(float track_width, int archive_count);

// The fill's width after done of total steps: done whole steps, so that the
// last may end a little short of the track's end or a little past it.
float FillTwips(int done, int total);

// The fill for a width in twips; its width is 0 when nothing is to be drawn.
PixelRect FillRect(float fill_twips, int dots_per_inch);

}  // namespace bigindex
