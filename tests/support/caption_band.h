#pragma once

#include "display/layout.h"
#include "display/window_geometry.h"

namespace bigindex::testing {

// The band the caption's letters lie in, across the window: from an em above
// its baseline to half an em below. The screenshots' checks look for the
// caption there, and for nothing but the picture elsewhere.
inline PixelRect CaptionBand(int dots_per_inch) {
  const int top = PixelFromTwips(kCaptionBaselineTwips - kCaptionSizeTwips, dots_per_inch);
  const int bottom = PixelFromTwips(kCaptionBaselineTwips + kCaptionSizeTwips / 2.0, dots_per_inch);
  return {0, top, WindowRect(dots_per_inch).width, bottom - top};
}

}  // namespace bigindex::testing
