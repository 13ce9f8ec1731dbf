#include "scenes/bump_picture_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/palette.h"
#include "platform/machine.h"
#include "platform/scan_frame.h"
#include "runtime/builtin_data.h"
#include "runtime/keyboard_monitor.h"
#include "runtime/music_position.h"
#include "scenes/sweep_angle.h"
#include "show_fixture.h"
#include "support/frame_golden.h"

namespace prism::scenes {
namespace {

TEST(BumpLightPositionTest, CirclesRoundItsCentre) {
  struct Case {
    std::int16_t degrees, x, y;
  };
  // Lowest at 0 degrees, rightmost at 90, topmost at 180, leftmost at 270.
  const Case cases[] = {{0, 10, 92}, {90, 82, 20}, {180, 10, -52}, {270, -62, 20}, {30, 46, 82}, {-90, -62, 20}};
  for (const Case& c : cases) {
    const LightPosition light = BumpLightPosition(c.degrees);
    EXPECT_EQ(light.x, c.x) << c.degrees;
    EXPECT_EQ(light.y, c.y) << c.degrees;
  }
}

bool AllBytes(const display::Palette& palette, std::uint8_t value) {
  return std::all_of(palette.begin(), palette.end(), [&](std::uint8_t v) { return v == value; });
}

struct FlipRecord {
  // The music at the flip: what the test after the frame before it saw.
  std::uint8_t order, row;
  bool white;
  // Both palettes at their fade targets.
  bool faded_in;
};

class BumpZoomSceneTest : public testing::ShowTest {
 protected:
  void SetUp() override {
    testing::ShowTest::SetUp();
    RunOpeningSetup();
    StartMusic();
    // Where the ripple relief leaves the shared angle after a typical run.
    SweepAngle = 3'600;
  }
  void Watch(const std::function<void(int, const platform::ScanFrame&)>& also = nullptr) {
    WatchFlips([this, also](int index, const platform::ScanFrame& frame) {
      const auto bump = runtime::BuiltinPalette(runtime::BuiltinPaletteOffset::kBumpLight);
      const auto picture = runtime::BuiltinPalette(runtime::BuiltinPaletteOffset::kPicture);
      record_.push_back({runtime::CurrentOrder(), runtime::CurrentRow(),
                         AllBytes(display::WorkPalette, 63) && AllBytes(display::SecondPalette, 63),
                         std::equal(bump.begin(), bump.end(), display::WorkPalette.begin()) &&
                             std::equal(picture.begin(), picture.end(), display::SecondPalette.begin())});
      if (also) also(index, frame);
    });
  }
  std::vector<FlipRecord> record_;
};

TEST_F(BumpZoomSceneTest, StartedPastItsEndShowsOneFrameOfEachPhaseThenWhite) {
  JumpMusicTo(9);
  Watch();
  EXPECT_EQ(RunShowPart([] { BumpZoomScene(); }), 0);
  ASSERT_EQ(record_.size(), 3u);
  EXPECT_FALSE(record_[0].white);
  EXPECT_FALSE(record_[1].white);
  EXPECT_TRUE(record_[2].white);
  EXPECT_EQ(SweepAngle, 3'600 + 3 * 5);
}

TEST_F(BumpZoomSceneTest, WhiteFrameFollowsAnEscapeOfTheLastZoomFrame) {
  // The closing frame does without the Escape check: pressed during the
  // last zoom frame, Escape is seen only by whatever runs next.
  JumpMusicTo(9);
  Watch([](int index, const platform::ScanFrame&) {
    if (index == 1) platform::TheMachine().PressKey(runtime::kScanCodeEscape);
  });
  EXPECT_EQ(RunShowPart([] { BumpZoomScene(); }), 0);
  ASSERT_EQ(record_.size(), 3u);
  EXPECT_TRUE(record_[2].white);
  EXPECT_TRUE(runtime::KeyboardInstalled());
}

TEST_F(BumpZoomSceneTest, PhasesFollowTheOrderPositionsAndMatchTheirGoldenFrames) {
  prism::testing::GoldenFrames golden(GoldenFile("bump_picture"));
  JumpMusicTo(7);
  std::vector<std::string> mismatches;
  int zoom_start = -1;
  Watch([&](int index, const platform::ScanFrame& frame) {
    if (zoom_start < 0 && index > 0 && record_[index].order > 7) zoom_start = index;
    std::string name;
    // From 3,600 (a whole number of turns) the light stands at 30, 150, 210
    // and 330 degrees on fade-in frames 6, 30, 42 and 66.
    if (zoom_start < 0 && (index == 0 || index == 6 || index == 30 || index == 42 || index == 66 || index == 200)) {
      name = "fade_in_frame" + std::to_string(index);
    }
    if (zoom_start >= 0) {
      const int n = index - zoom_start;
      // Zoom margins 6, 96, 156 (the deepest) and 96 on the way back.
      if (n == 0 || n == 15 || n == 25 || n == 35) name = "zoom_frame" + std::to_string(n);
    }
    if (record_.back().white) name = "white_frame";
    if (!name.empty()) {
      const std::string result = golden.Check(name, frame);
      if (!result.empty()) mismatches.push_back(result);
    }
  });
  EXPECT_EQ(RunShowPart([] { BumpZoomScene(); }), 0);

  ASSERT_GT(zoom_start, 1);
  EXPECT_EQ(record_[zoom_start].order, 8);
  EXPECT_EQ(record_[zoom_start].row, 0);
  for (int i = 1; i < zoom_start; ++i) ASSERT_EQ(record_[i].order, 7) << "flip " << i;
  const std::size_t white = record_.size() - 1;
  for (std::size_t i = zoom_start; i < white; ++i) {
    ASSERT_EQ(record_[i].order, 8) << "flip " << i;
    ASSERT_FALSE(record_[i].white) << "flip " << i;
  }
  EXPECT_TRUE(record_[white].white);
  EXPECT_EQ(record_[white].order, 9);
  EXPECT_EQ(record_[white].row, 0);
  // The fade reached both targets during the first phase (in at most 63
  // frames) and the zoom phase keeps them.
  EXPECT_FALSE(record_[0].faded_in);
  EXPECT_TRUE(record_[63].faded_in);
  EXPECT_TRUE(record_[white - 1].faded_in);
  EXPECT_EQ(SweepAngle, static_cast<std::int16_t>(3'600 + 5 * record_.size()));
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
}

}  // namespace
}  // namespace prism::scenes
