#include "display/window_geometry.h"

#include <gtest/gtest.h>

#include "display/layout.h"
#include "support/caption_band.h"

namespace bigindex {
namespace {

using testing::CaptionBand;

void ExpectRect(const PixelRect& rect, int left, int top, int width, int height) {
  EXPECT_EQ(rect.left, left);
  EXPECT_EQ(rect.top, top);
  EXPECT_EQ(rect.width, width);
  EXPECT_EQ(rect.height, height);
}

TEST(WindowGeometryTest, LayoutAtStandardDensity) {
  ExpectRect(WindowRect(96), 0, 0, 532, 140);
  ExpectRect(TrackRect(96), 80, 24, 425, 25);  // x 80 to 504, y 24 to 48
  const CaptionPlace caption = CaptionPlaceAt(96);
  EXPECT_EQ(caption.centre, 292);  // the panel's middle: x 64 to 520
  EXPECT_EQ(caption.baseline, 103);
  EXPECT_EQ(caption.size, 17);
  ExpectRect(CaptionBand(96), 0, 86, 532, 26);  // y 86 to 111, under the panel
}

// A full bar covers the track exactly, and the track lies inside the window,
// at every density: a fill rounded apart from the track would stop short of
// its end or spill past it.
TEST(WindowGeometryTest, AFullBarCoversTheTrackInsideTheWindow) {
  for (const int dots_per_inch : {96, 120, 144, 168, 192, 288}) {
    SCOPED_TRACE(dots_per_inch);
    const PixelRect window = WindowRect(dots_per_inch);
    const PixelRect track = TrackRect(dots_per_inch);
    ExpectRect(FillRect(float(kTrackWidthTwips), dots_per_inch), track.left, track.top, track.width,
               track.height);
    EXPECT_GT(track.left, 0);
    EXPECT_GT(track.top, 0);
    EXPECT_LT(track.left + track.width, window.width);
    EXPECT_LT(track.top + track.height, window.height);
  }
}

// The caption's band lies under the bar and inside the window at every
// density, where the bar's pixel checks cannot meet it.
TEST(WindowGeometryTest, TheCaptionLiesUnderTheBar) {
  for (const int dots_per_inch : {96, 120, 144, 168, 192, 288}) {
    SCOPED_TRACE(dots_per_inch);
    const PixelRect track = TrackRect(dots_per_inch);
    const PixelRect band = CaptionBand(dots_per_inch);
    const CaptionPlace caption = CaptionPlaceAt(dots_per_inch);
    EXPECT_GT(band.top, track.top + track.height);
    EXPECT_LE(band.top + band.height, WindowRect(dots_per_inch).height);
    EXPECT_GT(caption.baseline, band.top);
    EXPECT_LT(caption.baseline, band.top + band.height);
  }
}

// The fill after the run's last step, for the archive counts whose step
// rounds differently.
TEST(WindowGeometryTest, FillAfterTheLastStep) {
  struct Case {
    int archives;
    float twips;
    int pixels;
  } const cases[] = {
      {0, 6375, 425},   // exactly the track
      {1, 6376, 425},   // one twip past it: 7576 / 15 rounds to the track's edge
      {2, 6375, 425},   // 3 x 2125
      {49, 6400, 427},  // past the track's right edge
      {98, 6336, 422},  // short of it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archives);
    const float twips = float((c.archives + 1) * ProgressStep(kTrackWidthTwips, c.archives));
    EXPECT_EQ(twips, c.twips);
    ExpectRect(FillRect(twips, 96), 80, 24, c.pixels, 25);
  }
}

TEST(WindowGeometryTest, FillWidths) {
  struct Case {
    float twips;
    int pixels;
  } const cases[] = {
      {0, 0}, {-15, 0}, {7, 0}, {8, 1}, {15, 1}, {3188, 213}, {1062, 71}, {2124, 142},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.twips);
    EXPECT_EQ(FillRect(c.twips, 96).width, c.pixels);
  }
}

TEST(WindowGeometryTest, ScalesWithTheDisplayDensity) {
  ExpectRect(WindowRect(144), 0, 0, 798, 210);
  ExpectRect(TrackRect(144), 120, 36, 638, 38);  // edges 757.5 and 73.5 round up
  ExpectRect(WindowRect(120), 0, 0, 665, 175);
  ExpectRect(FillRect(3188, 192), 160, 48, 425, 50);
}

TEST(ProgressStepTest, StepAndFinalFill) {
  struct Case {
    int archives;
    int32_t step;
    int32_t final_fill;
  };
  const Case cases[] = {
      {0, 6375, 6375}, {1, 3188, 6376},
      {2, 2125, 6375}, {5, 1062, 6372},  // 1062.5 goes to the even neighbour
      {49, 128, 6400}, {98, 64, 6336},
  };
  for (const Case& c : cases) {
    const int32_t step = ProgressStep(kTrackWidthTwips, c.archives);
    EXPECT_EQ(step, c.step) << c.archives;
    EXPECT_EQ(step * (c.archives + 1), c.final_fill) << c.archives;
  }
}

}  // namespace
}  // namespace bigindex
