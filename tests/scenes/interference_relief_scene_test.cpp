/*
 * Runs the whole scene inside the simulated show and judges it by what was recorded at each screen
 * flip. The fixture prepares the show and starts the music; a test then jumps the music to an
 * order, calls Watch and runs the scene. Watch has to come before the run, because it installs the
 * recording. Order 6 ends the fade-in, so the starting order decides how long the fade-in lasts.
 * Palettes and flip counts carry the timing checks, golden frames the picture.
 */
#include "scenes/interference_relief_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/component_tables.h"
#include "display/palette.h"
#include "platform/machine.h"
#include "platform/scan_frame.h"
#include "runtime/builtin_data.h"
#include "runtime/keyboard_monitor.h"
#include "runtime/music_position.h"
#include "show_fixture.h"
#include "support/case_name.h"
#include "support/frame_golden.h"

namespace prism::scenes {
namespace {

struct FlipRecord {
  // The music at the flip: what the test after the frame before it saw.
  std::uint8_t order, row;
  // Held by value, since the scene goes on changing the work palette after the flip.
  display::Palette palette;
};

class InterferenceSceneTest : public testing::ShowTest {
 protected:
  void SetUp() override {
    testing::ShowTest::SetUp();
    RunOpeningSetup();
    StartMusic();
  }
  void Watch(const std::function<void(int, const platform::ScanFrame&)>& also = nullptr) {
    WatchFlips([this, also](int index, const platform::ScanFrame& frame) {
      // Recorded before the extra callback runs, so that callback can read record_[index] for the
      // flip it is handed.
      record_.push_back({runtime::CurrentOrder(), runtime::CurrentRow(), display::WorkPalette});
      if (also) also(index, frame);
    });
  }
  std::vector<FlipRecord> record_;
};

bool AllBytes(const display::Palette& palette, std::uint8_t low, std::uint8_t high) {
  return std::all_of(palette.begin(), palette.end(), [&](std::uint8_t v) { return v >= low && v <= high; });
}

// The last fade-out flip may still hold bytes of 1, so the exact zeros expected here have to come
// from a clear after that flip.
void ExpectBlackAfterTheScene() {
  EXPECT_TRUE(AllBytes(display::WorkPalette, 0, 0));
  for (const display::ComponentTable& table : display::PrimaryTables) {
    EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](std::uint8_t level) { return level == 0; }));
  }
}

TEST_F(InterferenceSceneTest, StartedPastItsEndFadesInOneFrameAndOutThirtyTwo) {
  JumpMusicTo(6);
  Watch();
  EXPECT_EQ(RunShowPart([] { InterferenceScene(); }), 0);
  ASSERT_EQ(record_.size(), 1u + kInterferenceFadeOutFrames);
  // The fade-in's one step from white toward the third palette.
  const auto target = runtime::BuiltinPalette(runtime::BuiltinPaletteOffset::kInterference);
  for (std::size_t i = 0; i < target.size(); ++i) {
    // One step lowers white's 63 to 62, except where the target is itself 63.
    ASSERT_EQ(record_[0].palette[i], target[i] < 63 ? 62 : 63) << i;
  }
  // The fade-out: every byte above 1 down by 2 a frame, ending on 0 or 1.
  for (std::size_t f = 1; f < record_.size(); ++f) {
    for (std::size_t i = 0; i < target.size(); ++i) {
      const std::uint8_t before = record_[f - 1].palette[i];
      // From the 62 or 63 of flip 0, 31 steps lead to 0 or 1, so the thirty-second frame changes
      // nothing.
      ASSERT_EQ(record_[f].palette[i], before > 1 ? before - 2 : before) << "flip " << f << " byte " << i;
    }
  }
  EXPECT_TRUE(AllBytes(record_.back().palette, 0, 1));
  ExpectBlackAfterTheScene();
}

TEST_F(InterferenceSceneTest, FadesInUntilOrder6AndMatchesItsGoldenFrames) {
  prism::testing::GoldenFrames golden(GoldenFile("interference_relief"));
  JumpMusicTo(5);
  std::vector<std::string> mismatches;
  int fade_out_start = -1;
  Watch([&](int index, const platform::ScanFrame& frame) {
    // Flip 0 is left out because no frame, and so no order test, came before it; it belongs to the
    // fade-in whatever the order.
    if (fade_out_start < 0 && index > 0 && record_[index].order > 5) fade_out_start = index;
    std::string name;
    if (fade_out_start < 0 && (index == 0 || index == 20 || index == 70 || index == 400)) {
      name = "fade_in_frame" + std::to_string(index);
    }
    if (fade_out_start >= 0) {
      const int n = index - fade_out_start;
      // The 32 fade-out frames count from 0, so 31 is the last one shown.
      if (n == 0 || n == 16 || n == 31) name = "fade_out_frame" + std::to_string(n);
    }
    if (!name.empty()) {
      const std::string result = golden.Check(name, frame);
      if (!result.empty()) mismatches.push_back(result);
    }
  });
  EXPECT_EQ(RunShowPart([] { InterferenceScene(); }), 0);

  // Above 1, so that the fade-in has at least one flip after flip 0 for the order loop below to
  // check.
  ASSERT_GT(fade_out_start, 1);
  EXPECT_EQ(record_.size(), static_cast<std::size_t>(fade_out_start + kInterferenceFadeOutFrames));
  EXPECT_EQ(record_[fade_out_start].order, 6);
  EXPECT_EQ(record_[fade_out_start].row, 0);
  for (int i = 1; i < fade_out_start; ++i) ASSERT_EQ(record_[i].order, 5) << "flip " << i;
  // The fade-in has reached the third palette long before order 6.
  const auto target = runtime::BuiltinPalette(runtime::BuiltinPaletteOffset::kInterference);
  EXPECT_TRUE(std::equal(target.begin(), target.end(), record_[fade_out_start - 1].palette.begin()));
  ExpectBlackAfterTheScene();
  // A failed ASSERT above returns first, so picture mismatches are listed only when the fade
  // timing was right.
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
}

struct EscapeCase {
  std::uint16_t order;
  int press_at_flip;
};

class InterferenceEscapeTest : public InterferenceSceneTest, public ::testing::WithParamInterface<EscapeCase> {};

// Both fades check Escape after the frame: no further frame is shown.
TEST_P(InterferenceEscapeTest, LeavesThroughDemoExitAfterTheFrame) {
  const EscapeCase c = GetParam();
  JumpMusicTo(c.order);
  Watch([&c](int index, const platform::ScanFrame&) {
    // The key goes down during the flip itself, so the check after that frame already sees it: a
    // press at flip 4 leaves flips 0 to 4, five records.
    if (index == c.press_at_flip) platform::TheMachine().PressKey(runtime::kScanCodeEscape);
  });
  EXPECT_EQ(RunShowPart([] { InterferenceScene(); }), 0);
  ASSERT_EQ(record_.size(), static_cast<std::size_t>(c.press_at_flip + 1));
  const std::string console = Console();
  EXPECT_EQ(console.substr(console.size() - 5), "ZAP!\n");
  EXPECT_FALSE(runtime::KeyboardInstalled());
}

// Flip 4 of a run from order 5 is in the fade-in; from order 6, flip 4 is
// in the fade-out.
INSTANTIATE_TEST_SUITE_P(BothFades, InterferenceEscapeTest, ::testing::Values(EscapeCase{5, 4}, EscapeCase{6, 4}),
                         [](const auto& info) { return prism::testing::CaseName("AtOrder", info.param.order); });

}  // namespace
}  // namespace prism::scenes
