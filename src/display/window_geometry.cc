/*
 * Converts the twips of the layout into pixels for a given density and works out the width of the
 * fill. BarRect builds the track and the fill from the same left, top and height, and only their
 * width differs. The fill grows in whole steps: FillTwips multiplies done by ProgressStep's share
 * of the track.
 */
#include "display/window_geometry.h"

#include <algorithm>
#include <cmath>

#include "display/layout.h"

namespace bigindex {
namespace {

constexpr double kTwipsPerInch = 1440;

// Both edges of each dimension are rounded, and the width is their difference.
PixelRect BarRect(double width_twips, int dots_per_inch) {
  const int left = PixelFromTwips(kBarLeftTwips, dots_per_inch);
  const int top = PixelFromTwips(kBarTopTwips, dots_per_inch);
  return {left, top, PixelFromTwips(kBarLeftTwips + width_twips, dots_per_inch) - left,
          PixelFromTwips(kBarTopTwips + kBarHeightTwips, dots_per_inch) - top};
}

}  // namespace

int PixelFromTwips(double twips, int dots_per_inch) {
  // At 96 dpi, 1200 twips is 1200 × 96 / 1440 = 80 pixels. lround sends halves away from zero.
  return int(std::lround(twips * dots_per_inch / kTwipsPerInch));
}

PixelRect WindowRect(int dots_per_inch) {
  return {0, 0, PixelFromTwips(kWindowWidthTwips, dots_per_inch),
          PixelFromTwips(kWindowHeightTwips, dots_per_inch)};
}

CaptionPlace CaptionPlaceAt(int dots_per_inch) {
  return {PixelFromTwips(kCaptionCentreTwips, dots_per_inch),
          PixelFromTwips(kCaptionBaselineTwips, dots_per_inch),
          PixelFromTwips(kCaptionSizeTwips, dots_per_inch)};
}

int32_t ProgressStep(float track_width, int archive_count) {
  // nearbyint rounds in the default mode, to nearest with ties to even.
  return static_cast<int32_t>(std::nearbyint(double(track_width) / (archive_count + 1)));
}

float FillTwips(int done, int total) {
  // total - 1 is the archive count, since total includes fifa.fat. With 2 of 5 steps, the fill is
  // 2 × 1272 = 2544 twips.
  return float(done * ProgressStep(kTrackWidthTwips, total - 1));
}

PixelRect TrackRect(int dots_per_inch) { return BarRect(kTrackWidthTwips, dots_per_inch); }

PixelRect FillRect(float fill_twips, int dots_per_inch) {
  // A negative width is clamped to 0, which gives an empty fill.
  return BarRect(std::max(0.0, double(fill_twips)), dots_per_inch);
}

}  // namespace bigindex
