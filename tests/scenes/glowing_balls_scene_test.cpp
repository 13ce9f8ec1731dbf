#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/palette.h"
#include "geometry/trig_tables.h"
#include "platform/machine.h"
#include "polar_scene_checks.h"
#include "precalc/random.h"
#include "runtime/music_position.h"
#include "scenes/glowing_balls_scene.h"
#include "scenes/scene_clock.h"
#include "show_fixture.h"
#include "support/frame_golden.h"

namespace prism::scenes {
namespace {

TEST(NextBallAngleTest, PassingThreeSixtyStartsAgainAtZero) {
  struct Case {
    std::int16_t angle, speed, next;
  };
  const Case cases[] = {{358, 2, 360}, {360, 2, 0}, {359, 2, 0}, {0, 5, 5}, {355, 5, 360}, {356, 5, 0}, {100, 3, 103}};
  for (const Case& c : cases) EXPECT_EQ(NextBallAngle(c.angle, c.speed), c.next) << c.angle << " + " << c.speed;
}

// With all three angles 0 the projection is sx = 160 - (38 x) div 256 and
// sy = 100 - (38 y) div 256, truncating toward zero; the sprite's corner is
// (2 (sx - 14) - 160, sy - 14).
TEST(BallSpriteCornerTest, UnrotatedBallsLandWhereTheProjectionSays) {
  geometry::BuildTrigTables();
  struct Case {
    GlowBall ball;
    std::int16_t x, y;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 2}, 132, 86},         {{0, 0, 555, 0, 2}, 132, 86},     {{256, 0, 0, 0, 2}, 56, 86},
      {{0, 256, 0, 0, 2}, 132, 48},        {{-100, 50, 7, 0, 2}, 160, 79},    {{-600, -600, 0, 0, 2}, 310, 175},
      {{599, 599, -600, 0, 2}, -44, -2},
  };
  for (const Case& c : cases) {
    const SpriteCorner corner = BallSpriteCorner(c.ball);
    EXPECT_EQ(corner.x, c.x) << c.ball.x << ", " << c.ball.y;
    EXPECT_EQ(corner.y, c.y) << c.ball.x << ", " << c.ball.y;
  }
}

// The draws continue the sequence in their fixed order: sixteen angles,
// sixteen speeds, then x, y, z ball by ball.
TEST(DrawGlowBallsTest, DrawsAllAnglesThenAllSpeedsThenPositionsBallByBall) {
  for (const std::uint32_t seed : {0u, 0x1234'5678u, 0xFFFF'FFFFu}) {
    precalc::RandSeed = seed;
    std::vector<std::uint16_t> draws;
    for (int i = 0; i < 16; ++i) draws.push_back(precalc::RandomInt(350));
    for (int i = 0; i < 16; ++i) draws.push_back(precalc::RandomInt(4));
    for (int i = 0; i < 48; ++i) draws.push_back(precalc::RandomInt(1200));
    const std::uint32_t after = precalc::RandSeed;

    precalc::RandSeed = seed;
    const GlowBalls balls = DrawGlowBalls();
    EXPECT_EQ(precalc::RandSeed, after);
    for (std::size_t i = 0; i < balls.size(); ++i) {
      EXPECT_EQ(balls[i].angle, draws[i]);
      EXPECT_EQ(balls[i].speed, draws[16 + i] + 2);
      EXPECT_EQ(balls[i].x, draws[32 + 3 * i] - 600);
      EXPECT_EQ(balls[i].y, draws[33 + 3 * i] - 600);
      EXPECT_EQ(balls[i].z, draws[34 + 3 * i] - 600);
      EXPECT_GE(balls[i].speed, 2);
      EXPECT_LE(balls[i].speed, 5);
      EXPECT_GE(balls[i].x, -600);
      EXPECT_LE(balls[i].x, 599);
    }
  }
}

enum class GlowPhase { kFadingTrails, kLastingTrails, kBanner, kFade };

const char* PhaseName(GlowPhase phase) {
  switch (phase) {
    case GlowPhase::kFadingTrails: return "phaseA";
    case GlowPhase::kLastingTrails: return "phaseB";
    case GlowPhase::kBanner: return "phaseC";
    case GlowPhase::kFade: return "phaseD";
  }
  return "?";
}

struct GlowFlip {
  GlowPhase phase;  // as the scene's loop tests decide it
  int index;
  std::uint8_t order, row;
  std::int16_t clock;
  bool banner;
  std::array<std::uint8_t, 768> dac;
};

class GlowBallSceneTest : public testing::ShowTest {
 protected:
  void StartAt(std::uint8_t order, std::uint8_t row) {
    RunOpeningSetup();
    StartMusic();
    JumpMusicTo(order);
    if (row != 0) IdleUntil(order, row);
    // Where the petals left it: this scene goes on from it.
    SceneClock = 500;
  }

  // The phase of each flip follows from the music's position at the flip
  // before: drawing takes no machine time, so what a flip's callback reads
  // is what the loop test after the previous flip read.
  int RunScene(const std::function<void(const GlowFlip&, const platform::ScanFrame&)>& look = {}) {
    WatchFlips([this, look](int index, const platform::ScanFrame& frame) {
      GlowFlip flip{};
      flip.order = runtime::CurrentOrder();
      flip.row = runtime::CurrentRow();
      flip.clock = SceneClock;
      flip.banner = testing::LinesHoldOverlay(frame, 177, 221);
      flip.dac = frame.dac;
      if (index == 0) {
        flip.phase = GlowPhase::kFadingTrails;
      } else {
        const GlowPhase before = flips_.back().phase;
        flip.phase = before;
        if (before == GlowPhase::kFadingTrails && flip.order > 11) flip.phase = GlowPhase::kLastingTrails;
        if (before == GlowPhase::kLastingTrails && flip.row > 32) flip.phase = GlowPhase::kBanner;
        if (before == GlowPhase::kBanner && flip.order > 12) flip.phase = GlowPhase::kFade;
      }
      flip.index = counts_[static_cast<int>(flip.phase)]++;
      flips_.push_back(flip);
      if (look) look(flip, frame);
    });
    return RunShowPart([] { GlowBallScene(); });
  }

  int Count(GlowPhase phase) const { return counts_[static_cast<int>(phase)]; }

  // The phases as the frames show them: the banner from phase C on, the DAC
  // the ramps with the plasma's top entries until phase D lowers it after
  // each of its frames.
  void ExpectFramesOfEachPhase() {
    ASSERT_FALSE(flips_.empty());
    display::Palette ramps{};
    std::copy(flips_[0].dac.begin(), flips_[0].dac.end(), ramps.begin());
    const display::Palette plasma = testing::BlockPalette(0x0900);
    EXPECT_TRUE(std::equal(plasma.begin() + 576, plasma.end(), ramps.begin() + 576));
    for (const GlowFlip& flip : flips_) {
      const bool banner = flip.phase == GlowPhase::kBanner || flip.phase == GlowPhase::kFade;
      EXPECT_EQ(flip.banner, banner) << PhaseName(flip.phase) << " " << flip.index;
      const int lowered = flip.phase == GlowPhase::kFade ? flip.index : 0;
      const display::Palette expected = testing::LoweredByTwo(ramps, lowered);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), flip.dac.begin()))
          << PhaseName(flip.phase) << " " << flip.index;
    }
    EXPECT_EQ(Count(GlowPhase::kFade), 34);
    EXPECT_EQ(flips_.back().phase, GlowPhase::kFade);
    for (const std::uint8_t level : display::WorkPalette) EXPECT_LE(level, 1);
  }

  std::vector<GlowFlip> flips_;
  int counts_[4] = {0, 0, 0, 0};
};

// The scene as the show reaches it at order 10: fading trails until order
// 12, lasting trails until row 33, the banner until the coda, then exactly 34
// frames of the fade through the DAC; golden frames of every phase.
TEST_F(GlowBallSceneTest, FromOrderTenThePhasesFollowTheMusic) {
  StartAt(10, 0);
  prism::testing::GoldenFrames golden(GoldenFile("glowing_balls"));
  const std::vector<std::pair<GlowPhase, int>> golden_frames = {
      {GlowPhase::kFadingTrails, 0},   {GlowPhase::kFadingTrails, 30}, {GlowPhase::kFadingTrails, 300},
      {GlowPhase::kFadingTrails, 800}, {GlowPhase::kLastingTrails, 0}, {GlowPhase::kLastingTrails, 150},
      {GlowPhase::kBanner, 0},         {GlowPhase::kBanner, 150},      {GlowPhase::kFade, 0},
      {GlowPhase::kFade, 16},          {GlowPhase::kFade, 33}};
  const int code = RunScene([&](const GlowFlip& flip, const platform::ScanFrame& frame) {
    for (const auto& [phase, index] : golden_frames) {
      if (flip.phase == phase && flip.index == index) {
        char name[48];
        std::snprintf(name, sizeof name, "glowing_balls-%s-frame%03d", PhaseName(phase), index);
        EXPECT_EQ(golden.Check(name, frame), "");
      }
    }
  });
  EXPECT_EQ(code, 0);
  ASSERT_GE(Count(GlowPhase::kFadingTrails), 801);
  ASSERT_GE(Count(GlowPhase::kLastingTrails), 151);
  ASSERT_GE(Count(GlowPhase::kBanner), 151);
  ExpectFramesOfEachPhase();
  EXPECT_EQ(flips_[0].clock, 501);
  EXPECT_EQ(flips_.back().clock, static_cast<std::int16_t>(500 + flips_.size()));
  // Phase C ended on the order test; the fade ran on into the coda.
  EXPECT_EQ(flips_[flips_.size() - 34].order, 13);
}

TEST_F(GlowBallSceneTest, PastItsEndOrderEachPhaseShowsOneFrameThenTheFullFade) {
  StartAt(13, 33);
  EXPECT_EQ(RunScene(), 0);
  EXPECT_EQ(Count(GlowPhase::kFadingTrails), 1);
  EXPECT_EQ(Count(GlowPhase::kLastingTrails), 1);
  EXPECT_EQ(Count(GlowPhase::kBanner), 1);
  ExpectFramesOfEachPhase();
  EXPECT_EQ(flips_.size(), 37u);
}

TEST_F(GlowBallSceneTest, EscapeEndsTheShowAtTheNextFrame) {
  StartAt(10, 0);
  const int code = RunScene([](const GlowFlip& flip, const platform::ScanFrame&) {
    if (flip.index == 5) platform::TheMachine().PressKey(0x01);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(flips_.size(), 6u);
  EXPECT_NE(Console().find("ZAP!"), std::string::npos);
}

}  // namespace
}  // namespace prism::scenes
