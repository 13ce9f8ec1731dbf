#include "scenes/ripple_relief_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "display/palette.h"
#include "platform/machine.h"
#include "platform/scan_frame.h"
#include "precalc/random.h"
#include "runtime/builtin_data.h"
#include "runtime/keyboard_monitor.h"
#include "runtime/music_position.h"
#include "scenes/sweep_angle.h"
#include "show_fixture.h"
#include "support/case_name.h"
#include "support/frame_golden.h"

namespace prism::scenes {
namespace {

TEST(WanderingSourceTest, StaysInsideItsDocumentedCells) {
  // One full sweep of the 16-bit clock in the scene's steps of 4.
  int min_j = 1000, max_j = -1, min_i = 1000, max_i = -1;
  for (int t = -32'768; t < 32'768; t += 4) {
    const CellPosition cell = WanderingSource(static_cast<std::int16_t>(t));
    min_j = std::min<int>(min_j, cell.j);
    max_j = std::max<int>(max_j, cell.j);
    min_i = std::min<int>(min_i, cell.i);
    max_i = std::max<int>(max_i, cell.i);
  }
  EXPECT_GE(min_j, 22);
  EXPECT_LE(max_j, 57);
  EXPECT_GE(min_i, 12);
  EXPECT_LE(max_i, 32);
}

TEST(WanderingSourceTest, FirstPositions) {
  struct Case {
    std::int16_t t;
    std::uint16_t j, i;
  };
  // t = 0: (70 + 0 + 320) div 8 = 48, (40 + 0 + 80) div 8 + 12 = 27.
  // t = 100: 70 cos 3.2 = -69.9, 70 sin 3.5 = -24.6; 40 cos 4 = -26.1,
  // 40 sin 1 = 33.7: (-70 - 25 + 320) div 8 = 28, (-26 + 34 + 80) div 8 + 12 = 23.
  const Case cases[] = {{0, 48, 27}, {100, 28, 23}};
  for (const Case& c : cases) {
    const CellPosition cell = WanderingSource(c.t);
    EXPECT_EQ(cell.j, c.j) << "t " << c.t;
    EXPECT_EQ(cell.i, c.i) << "t " << c.t;
  }
}

bool PaletteIsRipple() {
  const auto palette = runtime::BuiltinPalette(runtime::BuiltinPaletteOffset::kRipple);
  return std::equal(palette.begin(), palette.end(), display::WorkPalette.begin());
}

struct FlipRecord {
  // 1 while WorkPalette is the scene palette, 2 once the fade has begun.
  int phase;
  // The music at the flip: what the test after the frame before it saw.
  std::uint8_t order, row;
};

class RippleReliefSceneTest : public testing::ShowTest {
 protected:
  void SetUp() override {
    testing::ShowTest::SetUp();
    RunOpeningSetup();
    StartMusic();
  }
  void Watch(const std::function<void(int, const platform::ScanFrame&)>& also = nullptr) {
    WatchFlips([this, also](int index, const platform::ScanFrame& frame) {
      record_.push_back({PaletteIsRipple() ? 1 : 2, runtime::CurrentOrder(), runtime::CurrentRow()});
      if (also) also(index, frame);
    });
  }
  std::vector<FlipRecord> record_;
};

TEST_F(RippleReliefSceneTest, StartedPastItsEndShowsOneFrameOfEachPhase) {
  JumpMusicTo(4);
  runtime::RowChangeCount = 7;
  Watch();
  EXPECT_EQ(RunShowPart([] { RippleReliefScene(); }), 0);
  ASSERT_EQ(record_.size(), 2u);
  EXPECT_EQ(record_[0].phase, 1);
  EXPECT_EQ(record_[1].phase, 2);
  // One step of the fade: every byte below 63 raised by one.
  const auto palette = runtime::BuiltinPalette(runtime::BuiltinPaletteOffset::kRipple);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    ASSERT_EQ(display::WorkPalette[i], std::min(63, palette[i] + 1)) << i;
  }
  EXPECT_EQ(SweepAngle, 8);
  EXPECT_EQ(runtime::RowChangeCount, 0);
}

TEST_F(RippleReliefSceneTest, PhasesFollowTheOrderPositionsAndMatchTheirGoldenFrames) {
  prism::testing::GoldenFrames golden(GoldenFile("ripple_relief"));
  JumpMusicTo(2);
  std::vector<std::string> mismatches;
  int fade_start = -1;
  Watch([&](int index, const platform::ScanFrame& frame) {
    if (record_.back().phase == 2 && fade_start < 0) fade_start = index;
    std::string name;
    if (fade_start < 0 && (index == 0 || index == 40 || index == 300)) name = "main_frame" + std::to_string(index);
    if (fade_start >= 0) {
      const int n = index - fade_start;
      if (n == 0 || n == 30 || n == 100) name = "fade_frame" + std::to_string(n);
    }
    if (!name.empty()) {
      const std::string result = golden.Check(name, frame);
      if (!result.empty()) mismatches.push_back(result);
    }
  });
  EXPECT_EQ(RunShowPart([] { RippleReliefScene(); }), 0);

  ASSERT_GT(fade_start, 1);
  // The fade begins with the first frame after a test that saw order 3, at
  // its row 0, and every frame before it was drawn after a test that saw
  // order 2.
  EXPECT_EQ(record_[fade_start].order, 3);
  EXPECT_EQ(record_[fade_start].row, 0);
  for (int i = 1; i < fade_start; ++i) ASSERT_EQ(record_[i].order, 2) << "flip " << i;
  for (std::size_t i = fade_start; i < record_.size(); ++i) {
    ASSERT_EQ(record_[i].phase, 2) << "flip " << i;
    ASSERT_EQ(record_[i].order, 3) << "flip " << i;
  }
  // The fade reaches white in 63 frames and stays there.
  EXPECT_TRUE(
      std::all_of(display::WorkPalette.begin(), display::WorkPalette.end(), [](std::uint8_t v) { return v == 63; }));
  EXPECT_EQ(SweepAngle, static_cast<std::int16_t>(4 * record_.size()));
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
}

struct EscapeCase {
  std::uint16_t order;
  int press_at_flip;
  int phase;
};

class RippleEscapeTest : public RippleReliefSceneTest, public ::testing::WithParamInterface<EscapeCase> {};

// Both phases check Escape after the frame: no further frame is shown.
TEST_P(RippleEscapeTest, LeavesThroughDemoExitAfterTheFrame) {
  const EscapeCase c = GetParam();
  JumpMusicTo(c.order);
  Watch([&c](int index, const platform::ScanFrame&) {
    if (index == c.press_at_flip) platform::TheMachine().PressKey(runtime::kScanCodeEscape);
  });
  EXPECT_EQ(RunShowPart([] { RippleReliefScene(); }), 0);
  ASSERT_EQ(record_.size(), static_cast<std::size_t>(c.press_at_flip + 1));
  EXPECT_EQ(record_.back().phase, c.phase);
  const std::string console = Console();
  EXPECT_EQ(console.substr(console.size() - 5), "ZAP!\n");
  EXPECT_FALSE(runtime::KeyboardInstalled());
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, RippleEscapeTest, ::testing::Values(EscapeCase{2, 3, 1}, EscapeCase{3, 3, 2}),
                         [](const auto& info) { return prism::testing::CaseName("Phase", info.param.phase); });

}  // namespace
}  // namespace prism::scenes
