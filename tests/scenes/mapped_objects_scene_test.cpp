#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/object3d.h"
#include "geometry/object_workspace.h"
#include "geometry/trig_tables.h"
#include "geometry/vertex_transform.h"
#include "platform/machine.h"
#include "platform/scan_frame.h"
#include "runtime/builtin_data.h"
#include "runtime/keyboard_monitor.h"
#include "runtime/music_position.h"
#include "scenes/first_scene_state.h"
#include "scenes/mapped_objects_scene.h"
#include "show_fixture.h"
#include "support/case_name.h"
#include "support/frame_golden.h"

namespace prism::scenes {
namespace {

TEST(AdvanceAngleTest, WrapsAt360OrMoreToOne) {
  struct Case {
    std::uint16_t angle, step, moved;
  };
  const Case cases[] = {
      {1, 2, 3}, {357, 2, 359}, {358, 2, 1}, {359, 2, 1}, {1, 14, 15}, {345, 14, 359}, {346, 14, 1}, {359, 14, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(AdvanceAngle(c.angle, c.step), c.moved) << c.angle << " + " << c.step;
}

TEST(GlowIntensityTest, LevelsOfNineOrLessGiveNoGlow) {
  struct Case {
    std::uint8_t level;
    std::uint16_t intensity;
  };
  const Case cases[] = {{0, 0}, {9, 0}, {10, 2}, {19, 2}, {20, 4}, {59, 10}, {60, 12}, {64, 12}};
  for (const Case& c : cases) EXPECT_EQ(GlowIntensity(c.level), c.intensity) << "level " << int{c.level};
}

// AddGlowSprite does not clip in y; the scene relies on its callers keeping
// the sprite inside rows 0 to 199. For every spin angle (odd, 1 to 359),
// every roll angle (1 + 14k) and every scale the flat object takes, the
// three arm tips stay where a glow around them fits.
TEST(ArmTipGlowTest, EveryGlowFitsBetweenRowsZeroAnd172) {
  geometry::BuildTrigTables();
  const auto flat = geometry::ReadObject3D(runtime::FlatObject());
  ASSERT_TRUE(flat.has_value());
  ASSERT_EQ(flat->vertex_count(), 540);
  int lowest = 1000, highest = -1000;
  for (const std::uint16_t vertex : {534, 536, 538}) {
    const auto record = flat->vertex_records().subspan(std::size_t{vertex} * geometry::kBytesPerVertexRecord,
                                                       geometry::kBytesPerVertexRecord);
    for (std::int16_t scale = 1; scale <= 11; ++scale) {
      for (std::uint16_t r = 1; r < 360; r = static_cast<std::uint16_t>(r + 14)) {
        for (std::uint16_t s = 1; s < 360; s = static_cast<std::uint16_t>(s + 2)) {
          geometry::ScreenVertex tip[1];
          geometry::TransformVertices(record, tip, 160, 100, 82, r, s, scale, 1);
          lowest = std::min(lowest, tip[0].sy - 14);
          highest = std::max(highest, tip[0].sy - 14);
        }
      }
    }
  }
  EXPECT_GE(lowest, 0);
  EXPECT_LE(highest, 172);
}

// Which phase a frame belongs to, from its banner: the first stands on lines
// 0 to 37, the second on 177 to 221, the parting has none. Nothing but a
// banner shows DAC index 255.
int PhaseOf(const platform::ScanFrame& frame) {
  if (testing::LinesHoldOverlay(frame, 0, 37)) return 1;
  if (testing::LinesHoldOverlay(frame, 177, 221)) return 2;
  EXPECT_FALSE(testing::LinesHoldOverlay(frame, 0, platform::ScanFrame::kHeight - 1));
  return 3;
}

struct FlipRecord {
  int phase;
  // The music at the flip: no time passes between a phase test and the next
  // frame's flip, so this is what the test after the previous frame saw.
  std::uint8_t order, row;
};

class MappedObjectsSceneTest : public testing::ShowTest {
 protected:
  void Watch(const std::function<void(int, const platform::ScanFrame&)>& also = nullptr) {
    WatchFlips([this, also](int index, const platform::ScanFrame& frame) {
      record_.push_back({PhaseOf(frame), runtime::CurrentOrder(), runtime::CurrentRow()});
      if (also) also(index, frame);
    });
  }
  int CountPhase(int phase) const {
    int n = 0;
    for (const FlipRecord& r : record_) n += r.phase == phase ? 1 : 0;
    return n;
  }
  std::vector<FlipRecord> record_;
};

// With the music already at order 2, phases 1 and 2 show one frame each and
// the parting its 49; then the scene has given its buffers back.
TEST_F(MappedObjectsSceneTest, StartedPastItsEndShowsOneFrameOfEachPhase) {
  RunOpeningSetup();
  StartMusic();
  JumpMusicTo(2);
  Watch();
  EXPECT_EQ(RunShowPart([] { MappedObjectsScene(); }), 0);
  ASSERT_EQ(record_.size(), 51u);
  EXPECT_EQ(record_[0].phase, 1);
  EXPECT_EQ(record_[1].phase, 2);
  EXPECT_EQ(CountPhase(3), 49);
  for (std::size_t i = 2; i < record_.size(); ++i) EXPECT_EQ(record_[i].phase, 3) << "flip " << i;
  EXPECT_FALSE(SceneFrame || ObjectTexture || SpotLightCopy);
  EXPECT_EQ(GrowScale, 3);
}

// From the start of the music: every frame's phase follows the order
// position that the test after the frame before it saw, each phase begins
// at row 0 of its order, and the parting lasts 49 frames. Golden frames of
// every phase.
TEST_F(MappedObjectsSceneTest, PhasesFollowTheOrderPositionsAndMatchTheirGoldenFrames) {
  prism::testing::GoldenFrames golden(GoldenFile("mapped_objects"));
  RunOpeningSetup();
  StartMusic();
  int first_of_phase[4] = {-1, -1, -1, -1};
  std::vector<std::string> mismatches;
  Watch([&](int index, const platform::ScanFrame& frame) {
    const int phase = record_.back().phase;
    if (first_of_phase[phase] < 0) first_of_phase[phase] = index;
    const int n = index - first_of_phase[phase];
    std::string name;
    if (phase == 1 && (n == 0 || n == 150)) name = "phase1_frame" + std::to_string(n);
    if (phase == 2 && (n == 0 || n == 12 || n == 300)) name = "phase2_frame" + std::to_string(n);
    if (phase == 3 && (n == 10 || n == 20 || n == 48)) name = "phase3_frame" + std::to_string(n);
    if (!name.empty()) {
      const std::string result = golden.Check(name, frame);
      if (!result.empty()) mismatches.push_back(result);
    }
  });
  EXPECT_EQ(RunShowPart([] { MappedObjectsScene(); }), 0);

  ASSERT_GT(record_.size(), 49u);
  EXPECT_EQ(record_[0].phase, 1);
  const std::size_t parting = record_.size() - 49;
  for (std::size_t i = 1; i < parting; ++i) {
    ASSERT_EQ(record_[i].phase, record_[i].order + 1) << "flip " << i;
  }
  for (std::size_t i = parting; i < record_.size(); ++i) ASSERT_EQ(record_[i].phase, 3) << "flip " << i;
  ASSERT_GT(first_of_phase[2], 0);
  EXPECT_EQ(record_[first_of_phase[2]].row, 0);
  EXPECT_EQ(record_[parting].order, 2);
  EXPECT_EQ(record_[parting].row, 0);
  // An order position lasts 6.4 s, 448 refreshes, and every frame takes
  // one refresh; the first also holds the player's lead-in before row 0.
  EXPECT_GE(CountPhase(1), 448);
  EXPECT_LE(CountPhase(1), 470);
  EXPECT_NEAR(CountPhase(2), 448, 2);
  for (const std::string& m : mismatches) ADD_FAILURE() << m;
}

// Escape pressed during a frame of each phase ends the scene at the next
// check, through DemoExit: phases 1 and 3 check after the frame, phase 2
// before the next one, so no further frame is shown either way.
struct EscapeCase {
  std::uint16_t order;
  int press_at_flip;
  int phase;
};

class MappedObjectsEscapeTest : public MappedObjectsSceneTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(MappedObjectsEscapeTest, LeavesThroughDemoExitAtTheNextCheck) {
  const EscapeCase c = GetParam();
  RunOpeningSetup();
  StartMusic();
  if (c.order > 0) JumpMusicTo(c.order);
  Watch([&c](int index, const platform::ScanFrame&) {
    if (index == c.press_at_flip) platform::TheMachine().PressKey(runtime::kScanCodeEscape);
  });
  EXPECT_EQ(RunShowPart([] { MappedObjectsScene(); }), 0);
  ASSERT_EQ(record_.size(), static_cast<std::size_t>(c.press_at_flip + 1));
  EXPECT_EQ(record_.back().phase, c.phase);
  const std::string console = Console();
  EXPECT_EQ(console.substr(console.size() - 5), "ZAP!\n");
  EXPECT_FALSE(runtime::KeyboardInstalled());
  EXPECT_FALSE(platform::TheMachine().Video().graphics());
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, MappedObjectsEscapeTest,
                         ::testing::Values(EscapeCase{0, 5, 1}, EscapeCase{1, 5, 2}, EscapeCase{2, 20, 3}),
                         [](const auto& info) { return prism::testing::CaseName("Phase", info.param.phase); });

}  // namespace
}  // namespace prism::scenes
