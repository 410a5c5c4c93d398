#pragma once

#include <cstdint>

namespace bigindex {

// The progress window, in twips (1440 to the inch, 15 to a pixel at 96 dpi),
// from the top-left corner of its client area.
inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kWindowWidthTwips = 7980;
inline constexpr int kWindowHeightTwips = 2100;
inline constexpr int kBarLeftTwips = 1200;
inline constexpr int kBarTopTwips = 360;
inline constexpr int kBarHeightTwips = 375;
inline constexpr int kTrackWidthTwips = 6375;

// The caption under the bar's panel, in the player's language: a bold sans
// font of 17 pixels to the em at 96 dpi, centred on the panel, in the
// picture's light text colour.
inline constexpr int kCaptionCentreTwips = 4380;
inline constexpr int kCaptionBaselineTwips = 1545;
inline constexpr int kCaptionSizeTwips = 255;
inline constexpr uint8_t kCaptionRed = 0xf2, kCaptionGreen = 0xf5, kCaptionBlue = 0xfb;

}  // namespace bigindex
