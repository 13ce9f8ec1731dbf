#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/component_tables.h"
#include "display/palette.h"
#include "platform/machine.h"
#include "polar_scene_checks.h"
#include "precalc/table_directory.h"
#include "runtime/music_position.h"
#include "scenes/petal_scene.h"
#include "scenes/scene_clock.h"
#include "scenes/wave_tables.h"
#include "scenes/wave_texture.h"
#include "show_fixture.h"
#include "support/frame_golden.h"

namespace prism::scenes {
namespace {

using testing::AllLevels;
using testing::BlockPalette;

enum class PetalPhase { kSetUp, kDisc, kWhite, kPetals, kClosingWhite };

struct PetalFlip {
  PetalPhase phase;
  int index;
  std::uint8_t order, row;
  std::int16_t clock;
  bool white_picture;
};

const char* PhaseName(PetalPhase phase) {
  switch (phase) {
    case PetalPhase::kSetUp: return "setup";
    case PetalPhase::kDisc: return "phase1";
    case PetalPhase::kWhite: return "white";
    case PetalPhase::kPetals: return "phase2";
    case PetalPhase::kClosingWhite: return "phase3";
  }
  return "?";
}

// Whether screen lines first to last show colour 0 through the current
// tables: the empty frame of the set-up.
bool LinesShowColourZero(const platform::ScanFrame& frame, int first, int last) {
  const std::uint8_t bases[3] = {display::kRedRampBase, display::kGreenRampBase, display::kBlueRampBase};
  for (int line = first; line <= last; ++line) {
    const int component = line % 3;
    const auto shown = static_cast<std::uint8_t>(display::PrimaryTables[static_cast<std::size_t>(component)][0] +
                                                 bases[component]);
    for (int x = 0; x < platform::ScanFrame::kWidth; ++x) {
      if (frame.At(x, line) != shown) return false;
    }
  }
  return true;
}

class PetalSceneTest : public testing::ShowTest {
 protected:
  // The show as the picture scene leaves it: the music at order and row,
  // the tables built from an all-white palette, and the clock at a value of
  // its own, which this scene replaces.
  void StartAt(std::uint8_t order, std::uint8_t row) {
    RunOpeningSetup();
    StartMusic();
    JumpMusicTo(order);
    if (row != 0) IdleUntil(order, row);
    display::WorkPalette.fill(63);
    display::BuildComponentTables();
    SceneClock = 1'234;
  }

  // Tells each flip's phase from the palette the scene has set: the
  // previous scene's white, the wave palette, white, the plasma palette,
  // and white once more.
  int RunScene(const std::function<void(const PetalFlip&, const platform::ScanFrame&)>& look = {}) {
    WatchFlips([this, look](int index, const platform::ScanFrame& frame) {
      PetalFlip flip{};
      flip.order = runtime::CurrentOrder();
      flip.row = runtime::CurrentRow();
      flip.clock = SceneClock;
      flip.white_picture = testing::PictureIsWhite(frame);
      const bool white = display::WorkPalette == AllLevels(63);
      if (index == 0) {
        flip.phase = PetalPhase::kSetUp;
      } else if (!white) {
        flip.phase = display::WorkPalette == wave_ ? PetalPhase::kDisc : PetalPhase::kPetals;
      } else {
        flip.phase = Count(PetalPhase::kPetals) == 0 ? PetalPhase::kWhite : PetalPhase::kClosingWhite;
      }
      flip.index = counts_[static_cast<int>(flip.phase)]++;
      flips_.push_back(flip);
      if (look) look(flip, frame);
    });
    return RunShowPart([] { PetalScene(); });
  }

  int Count(PetalPhase phase) const { return counts_[static_cast<int>(phase)]; }

  const display::Palette plasma_ = BlockPalette(0x0900);
  const display::Palette wave_ = BlockPalette(0x0C00);
  std::vector<PetalFlip> flips_;
  int counts_[5] = {0, 0, 0, 0, 0};
};

// The scene as the show reaches it at order 9: the set-up's white frame,
// the disc until the row passes 32, the white flash, the petals until the
// order passes 9, the closing white frame; frames checked against the
// lookup written out, and golden frames of every phase.
TEST_F(PetalSceneTest, FromOrderNineThePhasesFollowTheMusic) {
  StartAt(9, 0);
  runtime::LastRowSeen = runtime::CurrentRow();
  const std::vector<std::uint8_t> angle = testing::StoredPolarRows(precalc::kAngleTable);
  const std::vector<std::uint8_t> radius = testing::StoredPolarRows(precalc::kRadiusTable);
  const std::vector<std::uint8_t> petal = testing::StoredPolarRows(precalc::kPetalDepthTable);
  const std::vector<std::uint8_t> plasma = testing::StoredSquareTable(precalc::kPlasmaTexture);
  // The disc's texture: the wave pattern with 63 over the plasma, whose
  // bytes stay at 65,281 to 65,533 (and the block's 0 behind them).
  ComputeWaveTables();
  platform::Segment block;
  std::copy(plasma.begin(), plasma.end(), block.data());
  BuildWaveTexture(block, 63);
  const std::vector<std::uint8_t> disc(block.data(), block.data() + platform::kSegmentBytes);
  ASSERT_TRUE(std::equal(plasma.begin() + 65'281, plasma.end(), disc.begin() + 65'281));

  prism::testing::GoldenFrames golden(GoldenFile("petal"));
  const std::vector<std::pair<PetalPhase, int>> golden_frames = {
      {PetalPhase::kSetUp, 0},  {PetalPhase::kDisc, 0},    {PetalPhase::kDisc, 22},  {PetalPhase::kDisc, 45},
      {PetalPhase::kDisc, 150}, {PetalPhase::kWhite, 0},   {PetalPhase::kPetals, 0}, {PetalPhase::kPetals, 45},
      {PetalPhase::kPetals, 90}, {PetalPhase::kPetals, 150}, {PetalPhase::kClosingWhite, 0}};
  const int start_row = runtime::CurrentRow();

  const int code = RunScene([&](const PetalFlip& flip, const platform::ScanFrame& frame) {
    for (const auto& [phase, index] : golden_frames) {
      if (flip.phase == phase && flip.index == index) {
        char name[40];
        std::snprintf(name, sizeof name, "petal-%s-frame%03d", PhaseName(phase), index);
        EXPECT_EQ(golden.Check(name, frame), "");
      }
    }
    // Colour 0 through the previous scene's all-white tables: white.
    if (flip.phase == PetalPhase::kSetUp) {
      EXPECT_TRUE(LinesShowColourZero(frame, 0, 395));
    }
    if (flip.phase == PetalPhase::kDisc && flip.index < 2) {
      // Both pages hold the empty frame in colour 0 of the wave palette
      // around the picture.
      EXPECT_TRUE(LinesShowColourZero(frame, 0, 49));
      EXPECT_TRUE(LinesShowColourZero(frame, 350, 395));
    }
    if (flip.phase == PetalPhase::kDisc && flip.index == 0) {
      EXPECT_EQ(testing::PictureMismatches(frame, testing::ReferencePolarMap(angle, radius, disc, 255, 1, 0)), 0);
    }
    // SceneClock 22 before the step: 4 x 22 = 88 degrees, stride 255 + 12.
    if (flip.phase == PetalPhase::kDisc && flip.index == 22) {
      EXPECT_EQ(testing::PictureMismatches(frame, testing::ReferencePolarMap(angle, radius, disc, 267, 23, 0)), 0);
    }
    // S = Round(345 x sin 0) = 0 and a depth offset of 2 x 2.
    if (flip.phase == PetalPhase::kPetals && flip.index == 0) {
      EXPECT_EQ(testing::PictureMismatches(frame, testing::ReferencePolarMap(angle, petal, plasma, 257, 0, 4)), 0);
    }
  });
  EXPECT_EQ(code, 0);

  const int disc_frames = Count(PetalPhase::kDisc);
  const int petal_frames = Count(PetalPhase::kPetals);
  ASSERT_EQ(Count(PetalPhase::kSetUp), 1);
  ASSERT_GE(disc_frames, 151);
  ASSERT_EQ(Count(PetalPhase::kWhite), 1);
  ASSERT_GE(petal_frames, 151);
  ASSERT_EQ(Count(PetalPhase::kClosingWhite), 1);
  ASSERT_EQ(flips_.size(), static_cast<std::size_t>(disc_frames + petal_frames + 3));
  // The set-up waited for two row changes before its white frame.
  EXPECT_EQ(flips_[0].row, start_row + 2);
  for (std::size_t i = 0; i < flips_.size(); ++i) {
    const PetalFlip& flip = flips_[i];
    const int k = flip.index;
    switch (flip.phase) {
      case PetalPhase::kSetUp: break;
      case PetalPhase::kDisc:
        ASSERT_EQ(static_cast<int>(i), 1 + k);
        EXPECT_EQ(flip.clock, k + 1);
        if (k > 0) {
          EXPECT_LE(flip.row, 32) << k;
        }
        break;
      case PetalPhase::kWhite:
        ASSERT_EQ(static_cast<int>(i), 1 + disc_frames);
        EXPECT_GT(flip.row, 32);
        EXPECT_TRUE(flip.white_picture);
        break;
      case PetalPhase::kPetals:
        ASSERT_EQ(static_cast<int>(i), 2 + disc_frames + k);
        EXPECT_EQ(flip.clock, 2 * (k + 1));
        if (k > 0) {
          EXPECT_LE(flip.order, 9) << k;
        }
        break;
      case PetalPhase::kClosingWhite:
        ASSERT_EQ(i, flips_.size() - 1);
        EXPECT_GT(flip.order, 9);
        EXPECT_EQ(flip.clock, 2 * (petal_frames + 1));
        EXPECT_TRUE(flip.white_picture);
        break;
    }
  }
  // The white frame stays up for the next scene.
  EXPECT_EQ(display::WorkPalette, AllLevels(63));
}

TEST_F(PetalSceneTest, PastItsEndOrderEachPhaseShowsOneFrame) {
  StartAt(10, 33);
  std::vector<display::Palette> palettes;
  const int code = RunScene([&](const PetalFlip&, const platform::ScanFrame&) { palettes.push_back(display::WorkPalette); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Count(PetalPhase::kSetUp), 1);
  EXPECT_EQ(Count(PetalPhase::kDisc), 1);
  EXPECT_EQ(Count(PetalPhase::kWhite), 1);
  EXPECT_EQ(Count(PetalPhase::kPetals), 1);
  EXPECT_EQ(Count(PetalPhase::kClosingWhite), 1);
  ASSERT_EQ(palettes.size(), 5u);
  EXPECT_EQ(palettes[1], wave_);
  EXPECT_EQ(palettes[3], plasma_);
  EXPECT_EQ(flips_[1].clock, 1);
  EXPECT_EQ(flips_[3].clock, 2);
  EXPECT_EQ(SceneClock, 4);
}

// Escape during the first wait (a deliberate difference) ends the show
// before anything is drawn.
TEST_F(PetalSceneTest, EscapeDuringTheOpeningWaitEndsTheShow) {
  StartAt(9, 0);
  runtime::LastRowSeen = runtime::CurrentRow();
  platform::TheMachine().PressKey(0x01);
  EXPECT_EQ(RunScene(), 0);
  EXPECT_TRUE(flips_.empty());
  EXPECT_NE(Console().find("ZAP!"), std::string::npos);
}

}  // namespace
}  // namespace prism::scenes
