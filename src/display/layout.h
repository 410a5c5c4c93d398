#pragma once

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

}  // namespace bigindex
