// How the built-in art reads on screen, measured on the scenes' own frames
// as the eye mixes the colour-split lines: each group of six lines (two of
// red, two of green, two of blue) makes one full-colour pixel. The ripple
// relief must show its rings in real contrast; the bump-lit portrait must
// keep its colour where the light does not reach, through the blend that
// caps every unlit level at 15 of 63.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/scan_frame.h"
#include "runtime/music_position.h"
#include "scenes/bump_picture_scene.h"
#include "scenes/ripple_relief_scene.h"
#include "show_fixture.h"

namespace prism::scenes {
namespace {

struct Rgb {
  double r, g, b;  // 0 to 255
};

// The colour of column x over the six lines from first_line.
Rgb MixedColour(const platform::ScanFrame& frame, int x, int first_line) {
  double sum[3] = {0.0, 0.0, 0.0};
  for (int k = 0; k < 6; ++k) {
    // Line k of a group shows component k mod 3.
    sum[k % 3] += frame.Component8(x, first_line + k, k % 3);
  }
  return {sum[0] / 2.0, sum[1] / 2.0, sum[2] / 2.0};
}

double Luma(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

double Saturation(Rgb c) {
  const double high = std::max({c.r, c.g, c.b});
  const double low = std::min({c.r, c.g, c.b});
  return high > 0.0 ? (high - low) / high : 0.0;
}

// The 5th to 95th percentile spread of the mixed luminance over the
// groups of lines 0 to 6 * groups - 1.
double LumaSpread(const platform::ScanFrame& frame, int groups) {
  std::vector<double> luma;
  luma.reserve(static_cast<std::size_t>(groups) * platform::ScanFrame::kWidth);
  for (int g = 0; g < groups; ++g) {
    for (int x = 0; x < platform::ScanFrame::kWidth; ++x) luma.push_back(Luma(MixedColour(frame, x, 6 * g)));
  }
  std::sort(luma.begin(), luma.end());
  return luma[luma.size() * 95 / 100] - luma[luma.size() * 5 / 100];
}

class ArtLookTest : public testing::ShowTest {
 protected:
  void SetUp() override {
    testing::ShowTest::SetUp();
    RunOpeningSetup();
    StartMusic();
  }
};

TEST_F(ArtLookTest, RippleRingsSpanAtLeastSixtyLevelsOfLuminance) {
  JumpMusicTo(2);
  std::vector<double> spreads;
  WatchFlips([&](int, const platform::ScanFrame& frame) {
    // The main phase only: the fade to white that follows flattens it on
    // purpose.
    if (runtime::CurrentOrder() != 2) return;
    spreads.push_back(LumaSpread(frame, 65));
  });
  EXPECT_EQ(RunShowPart([] { RippleReliefScene(); }), 0);
  // How much of a frame the rings cover comes and goes with the random
  // drops (a frame with few rings is mostly the flat plain), so the
  // measure is the median frame of the phase.
  ASSERT_GT(spreads.size(), 100u);
  std::vector<double> sorted = spreads;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  EXPECT_GE(median, 60.0);
  std::printf("ripple relief: luminance spread (5th to 95th percentile) median %.1f over %zu frames\n", median,
              spreads.size());
}

// Mean saturation of the mixed pixels where the (zoomed) picture is not
// the ground and the screen is not black.
double FigureSaturation(const platform::ScanFrame& frame, const platform::ChunkyBuffer& zoomed) {
  double sum = 0.0;
  int count = 0;
  for (int g = 0; g < 66; ++g) {
    for (int x = 0; x < platform::ScanFrame::kWidth; ++x) {
      bool figure = true;
      for (int row = 3 * g; row < 3 * g + 3; ++row) {
        figure = figure && zoomed[static_cast<std::uint16_t>(row * 320 + x)] != 0;
      }
      if (!figure) continue;
      const Rgb c = MixedColour(frame, x, 6 * g);
      if (std::max({c.r, c.g, c.b}) == 0.0) continue;
      sum += Saturation(c);
      ++count;
    }
  }
  return count > 0 ? sum / count : 0.0;
}

TEST_F(ArtLookTest, BumpLitPortraitKeepsItsColourLitAndZoomed) {
  std::vector<double> lit;
  std::vector<double> zoomed;
  std::vector<double>* into = nullptr;
  EXPECT_EQ(RunShowPart([&] {
              const auto state = SetUpBumpZoom();
              WatchFlips([&](int, const platform::ScanFrame& frame) {
                if (into != nullptr) into->push_back(FigureSaturation(frame, state->zoomed_picture));
              });
              // The fade reaches both palettes in at most 63 frames; then
              // one turn of the light (72 frames), then one whole bounce of
              // the zoom (52 frames) with the light still circling.
              for (int i = 0; i < 63; ++i) BumpZoomFrame(*state, BumpZoomPhase::kFadeIn);
              into = &lit;
              for (int i = 0; i < 72; ++i) BumpZoomFrame(*state, BumpZoomPhase::kFadeIn);
              into = &zoomed;
              for (int i = 0; i < 52; ++i) BumpZoomFrame(*state, BumpZoomPhase::kZoom);
              into = nullptr;
            }),
            0);
  ASSERT_EQ(lit.size(), 72u);
  ASSERT_EQ(zoomed.size(), 52u);
  double lit_mean = 0.0;
  for (double s : lit) lit_mean += s / lit.size();
  double zoomed_mean = 0.0;
  for (double s : zoomed) zoomed_mean += s / zoomed.size();
  EXPECT_GE(lit_mean, 0.35);
  EXPECT_GE(zoomed_mean, 0.35);
  // And no frame of either phase falls far below.
  EXPECT_GE(*std::min_element(lit.begin(), lit.end()), 0.25);
  EXPECT_GE(*std::min_element(zoomed.begin(), zoomed.end()), 0.25);
  std::printf("bump scene: mean saturation of the figure lit %.3f, zoomed %.3f\n", lit_mean, zoomed_mean);
}

}  // namespace
}  // namespace prism::scenes
