#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/palette.h"
#include "platform/machine.h"
#include "player/player.h"
#include "polar_scene_checks.h"
#include "precalc/table_directory.h"
#include "runtime/music_position.h"
#include "scenes/scene_clock.h"
#include "scenes/tunnel_scene.h"
#include "scenes/wave_tables.h"
#include "scenes/wave_texture.h"
#include "show_fixture.h"
#include "support/frame_golden.h"

namespace prism::scenes {
namespace {

using testing::AllLevels;
using testing::BlockPalette;

TEST(WaveTunnelAngleOffsetTest, HalfTheClockBackwardsTruncatedTowardZero) {
  struct Case {
    std::int16_t clock;
    std::uint8_t offset;
  };
  const Case cases[] = {{0, 0},     {1, 0},         {2, 255},       {3, 255},      {9, 252}, {-3, 1},
                        {-9, 4},    {300, 106},     {-32'768, 0},   {32'767, 1}};
  for (const Case& c : cases) EXPECT_EQ(WaveTunnelAngleOffset(c.clock), c.offset) << c.clock;
}

enum class TunnelPhase { kPlasma, kWhite, kWave, kFade };

struct TunnelFlip {
  TunnelPhase phase;
  int index;  // within its phase
  std::uint8_t order, row;
  std::int16_t clock;
  bool white_picture;
  bool dark_picture;  // every level 0 or 1
};

const char* PhaseName(TunnelPhase phase) {
  switch (phase) {
    case TunnelPhase::kPlasma: return "phase1";
    case TunnelPhase::kWhite: return "white";
    case TunnelPhase::kWave: return "phase2";
    case TunnelPhase::kFade: return "phase3";
  }
  return "?";
}

class TunnelSceneTest : public testing::ShowTest {
 protected:
  void StartAt(std::uint8_t order, std::uint8_t row) {
    RunOpeningSetup();
    StartMusic();
    JumpMusicTo(order);
    if (row != 0) IdleUntil(order, row);
    // Zero at program start, and no scene before this one touches it.
    SceneClock = 0;
  }

  // Runs the scene, telling each flip's phase from the palette the scene has
  // set: the plasma fading in, all white, the wave palette, then the wave
  // palette lowered step by step.
  int RunScene(const std::function<void(const TunnelFlip&, const platform::ScanFrame&)>& look = {}) {
    const display::Palette white = AllLevels(63);
    WatchFlips([this, white, look](int, const platform::ScanFrame& frame) {
      TunnelFlip flip{};
      flip.order = runtime::CurrentOrder();
      flip.row = runtime::CurrentRow();
      flip.clock = SceneClock;
      flip.white_picture = testing::PictureIsWhite(frame);
      flip.dark_picture = testing::PictureAtMostLevel(frame, 1);
      if (display::WorkPalette == white) {
        flip.phase = TunnelPhase::kWhite;
      } else if (counts_[2] + counts_[3] > 0 || counts_[1] > 0) {
        flip.phase = display::WorkPalette == wave_ && counts_[3] == 0 ? TunnelPhase::kWave : TunnelPhase::kFade;
      } else {
        flip.phase = TunnelPhase::kPlasma;
      }
      flip.index = counts_[static_cast<int>(flip.phase)]++;
      flips_.push_back(flip);
      if (look) look(flip, frame);
    });
    return RunShowPart([] { TunnelScene(); });
  }

  int Count(TunnelPhase phase) const { return counts_[static_cast<int>(phase)]; }

  const display::Palette plasma_ = BlockPalette(0x0900);
  const display::Palette wave_ = BlockPalette(0x0C00);
  std::vector<TunnelFlip> flips_;
  int counts_[4] = {0, 0, 0, 0};
};

// The scene as the show reaches it at order 6: the phases in their order,
// each ending on the test after its frame, the palette steps frame by frame,
// and golden frames of every phase, including the sways at 30, 150, 210 and
// 330 degrees where the sine's rounding is decided.
TEST_F(TunnelSceneTest, FromOrderSixThePhasesFollowTheMusic) {
  StartAt(6, 0);
  const std::vector<std::uint8_t> angle = testing::StoredPolarRows(precalc::kAngleTable);
  const std::vector<std::uint8_t> far_depth = testing::StoredPolarRows(precalc::kTunnelDepthTable);
  const std::vector<std::uint8_t> near_depth = testing::StoredPolarRows(precalc::kNearTunnelDepthTable);
  const std::vector<std::uint8_t> plasma = testing::StoredSquareTable(precalc::kPlasmaTexture);
  prism::testing::GoldenFrames golden(GoldenFile("tunnel"));
  const std::vector<std::pair<TunnelPhase, int>> golden_frames = {
      {TunnelPhase::kPlasma, 0},  {TunnelPhase::kPlasma, 6},  {TunnelPhase::kPlasma, 30},
      {TunnelPhase::kPlasma, 42}, {TunnelPhase::kPlasma, 66}, {TunnelPhase::kPlasma, 150},
      {TunnelPhase::kWhite, 0},   {TunnelPhase::kWave, 0},    {TunnelPhase::kWave, 2},
      {TunnelPhase::kWave, 150},  {TunnelPhase::kFade, 0},    {TunnelPhase::kFade, 15},
      {TunnelPhase::kFade, 31}};

  const int code = RunScene([&](const TunnelFlip& flip, const platform::ScanFrame& frame) {
    for (const auto& [phase, index] : golden_frames) {
      if (flip.phase == phase && flip.index == index) {
        char name[40];
        std::snprintf(name, sizeof name, "tunnel-%s-frame%03d", PhaseName(phase), index);
        EXPECT_EQ(golden.Check(name, frame), "");
      }
    }
    // The first frame of each drawing phase against the lookup written out:
    // phase 1 with sway 0, turn 5 and stride 257; phase 2 with stride 255
    // and the angle offset (-3) div 2 = -1, that is 255.
    if (flip.phase == TunnelPhase::kPlasma && flip.index == 0) {
      EXPECT_EQ(testing::PictureMismatches(frame, testing::ReferencePolarMap(angle, far_depth, plasma, 257, 5, 0)), 0);
    }
    if (flip.phase == TunnelPhase::kWave && flip.index == 0) {
      platform::Segment texture;
      std::copy(plasma.begin(), plasma.end(), texture.data());
      BuildWaveTexture(texture, 62);
      const std::vector<std::uint8_t> wave_texture(texture.data(), texture.data() + platform::kSegmentBytes);
      EXPECT_EQ(testing::PictureMismatches(frame, testing::ReferencePolarMap(angle, near_depth, wave_texture, 255, 255, 0)),
                0);
    }
  });
  EXPECT_EQ(code, 0);

  const int plasma_frames = Count(TunnelPhase::kPlasma);
  const int wave_frames = Count(TunnelPhase::kWave);
  ASSERT_GE(plasma_frames, 151);
  ASSERT_GE(wave_frames, 151);
  ASSERT_EQ(Count(TunnelPhase::kWhite), 1);
  ASSERT_EQ(Count(TunnelPhase::kFade), 32);
  ASSERT_EQ(flips_.size(), static_cast<std::size_t>(plasma_frames + 1 + wave_frames + 32));
  for (std::size_t i = 0; i < flips_.size(); ++i) {
    const TunnelFlip& flip = flips_[i];
    const int k = flip.index;
    switch (flip.phase) {
      case TunnelPhase::kPlasma:
        ASSERT_EQ(static_cast<int>(i), k);
        EXPECT_EQ(flip.clock, 5 * (k + 1));
        // The row that decides a frame's phase is read at the next flip.
        if (k > 0) {
          EXPECT_LE(flip.row, 32) << k;
        }
        EXPECT_EQ(flip.order, 6);
        break;
      case TunnelPhase::kWhite:
        ASSERT_EQ(static_cast<int>(i), plasma_frames);
        EXPECT_GT(flip.row, 32);
        EXPECT_TRUE(flip.white_picture);
        break;
      case TunnelPhase::kWave:
        ASSERT_EQ(static_cast<int>(i), plasma_frames + 1 + k);
        EXPECT_EQ(flip.clock, 3 * (k + 1));
        if (k > 0) {
          EXPECT_LE(flip.order, 6) << k;
        }
        break;
      case TunnelPhase::kFade:
        ASSERT_EQ(static_cast<int>(i), plasma_frames + 1 + wave_frames + k);
        EXPECT_EQ(flip.clock, 3 * (wave_frames + k + 1));
        if (k == 0) {
          EXPECT_GT(flip.order, 6);
        }
        break;
    }
  }
  EXPECT_TRUE(flips_.back().dark_picture);
  EXPECT_FALSE(flips_[flips_.size() - 4].dark_picture);
  EXPECT_EQ(display::WorkPalette, AllLevels(0));
}

// Palette steps seen at each flip: the fade-in reaches the plasma palette
// one level a frame, the fade-out leaves every byte at 0 or 1.
TEST_F(TunnelSceneTest, PastItsEndOrderEachPhaseShowsOneFrameThenTheFullFade) {
  StartAt(7, 33);
  std::vector<display::Palette> palettes;
  const int code = RunScene([&](const TunnelFlip&, const platform::ScanFrame&) { palettes.push_back(display::WorkPalette); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Count(TunnelPhase::kPlasma), 1);
  EXPECT_EQ(Count(TunnelPhase::kWhite), 1);
  EXPECT_EQ(Count(TunnelPhase::kWave), 1);
  EXPECT_EQ(Count(TunnelPhase::kFade), 32);
  ASSERT_EQ(palettes.size(), 35u);
  EXPECT_EQ(palettes[0], testing::RaisedFromBlack(plasma_, 1));
  EXPECT_EQ(palettes[2], wave_);
  for (int k = 0; k < 32; ++k) EXPECT_EQ(palettes[static_cast<std::size_t>(3 + k)], testing::LoweredByTwo(wave_, k + 1));
  for (const std::uint8_t level : palettes.back()) EXPECT_LE(level, 1);
  EXPECT_EQ(SceneClock, 3 * 33);
}

// The white frame stays up until the second row change that the wait
// counts. The count starts from LastRowSeen, which the scene never resets:
// brought up to date at the white frame, the next frame comes two rows
// later; left at an older row, the first poll counts a change at once and
// the next frame comes one row later.
TEST_F(TunnelSceneTest, WhiteFrameStaysForTwoCountedRowChanges) {
  for (const bool up_to_date : {true, false}) {
    SCOPED_TRACE(up_to_date ? "LastRowSeen up to date" : "LastRowSeen stale");
    StartAt(7, 33);
    flips_.clear();
    std::fill(std::begin(counts_), std::end(counts_), 0);
    int white_row = -1, next_row = -1;
    RunScene([&](const TunnelFlip& flip, const platform::ScanFrame&) {
      if (flip.phase == TunnelPhase::kWhite) {
        white_row = runtime::CurrentRow();
        runtime::LastRowSeen = static_cast<std::uint8_t>(up_to_date ? white_row : white_row + 20);
      } else if (flip.phase == TunnelPhase::kWave) {
        next_row = runtime::CurrentRow();
      }
    });
    ASSERT_GE(white_row, 0);
    EXPECT_EQ(next_row - white_row, up_to_date ? 2 : 1);
  }
}

// A deliberate difference: the wait checks Escape, so the show can be left
// while a white frame stands.
TEST_F(TunnelSceneTest, EscapeDuringTheWhiteFrameEndsTheShow) {
  StartAt(7, 33);
  const int code = RunScene([](const TunnelFlip& flip, const platform::ScanFrame&) {
    if (flip.phase == TunnelPhase::kWhite) platform::TheMachine().PressKey(0x01);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(flips_.size(), 2u);
  EXPECT_EQ(flips_.back().phase, TunnelPhase::kWhite);
  EXPECT_NE(Console().find("ZAP!"), std::string::npos);
}

}  // namespace
}  // namespace prism::scenes
