// The show's music through the whole chain: the player's S3M loader and
// mixer settings as the show starts them, on the emulated card with its one
// master gain and one clip. The card has no headroom, so the module itself
// must leave some.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "music_render.h"
#include "player/card_settings.h"
#include "player/load_module.h"
#include "player/player.h"
#include "player/song_memory.h"
#include "support/machine_fixture.h"

namespace prism::artgen {
namespace {

namespace player = prism::player;
using testing::Levels;
using testing::MeasureLevels;
using testing::RenderedAudio;

// Thirteen order positions of 6.4 s, then the closing chord, which the
// show fades out about half a second in.
constexpr double kOrderSeconds = 6.4;
constexpr int kShowOrders = 13;
constexpr double kRenderSeconds = kShowOrders * kOrderSeconds + 0.8;

// -1 dBFS: 32768 x 10^(-1/20).
constexpr int kPeakLimit = 29'204;
constexpr double kQuietestShowRms = -22.0;
constexpr double kLoudestShowRms = -14.0;

class ShowMusicLevel : public prism::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    player::FreeModule();
    player::SetSongDataLimit(player::kDefaultSongDataLimit);
    player::SetPlaybackStopper(nullptr);
    audio_ = testing::RenderShowModule(kRenderSeconds);
    ASSERT_GT(audio_.rate_hz, 0u) << "the module loads and the card plays";
    ASSERT_TRUE(audio_.single_rate);
    ASSERT_GE(audio_.frame_count(), FrameAt(kRenderSeconds) - 1);
  }
  void TearDown() override {
    player::StopPlayback();
    player::FreeModule();
    // The render took the card from ULTRASND; later tests expect the
    // program-start settings.
    player::SetCardPort(0x220);
    player::SetCardDma(0);
    player::SetCardIrq(0);
    MachineTest::TearDown();
  }

  std::size_t FrameAt(double seconds) const { return static_cast<std::size_t>(seconds * audio_.rate_hz); }
  double OrderRms(int order) const {
    return MeasureLevels(audio_, FrameAt(order * kOrderSeconds), FrameAt((order + 1) * kOrderSeconds)).rms_dbfs;
  }

  RenderedAudio audio_;
};

TEST_F(ShowMusicLevel, PeaksBelowFullScaleAndSitsAtAModerateLoudness) {
  const Levels whole = MeasureLevels(audio_, 0, audio_.frame_count());
  const Levels show = MeasureLevels(audio_, 0, FrameAt(kShowOrders * kOrderSeconds));
  RecordProperty("peak_dbfs", std::to_string(whole.peak_dbfs));
  RecordProperty("show_rms_dbfs", std::to_string(show.rms_dbfs));
  EXPECT_EQ(whole.clipped, 0u);
  EXPECT_LE(whole.peak, kPeakLimit) << whole.peak_dbfs << " dBFS";
  EXPECT_GE(show.rms_dbfs, kQuietestShowRms);
  EXPECT_LE(show.rms_dbfs, kLoudestShowRms);
}

// The shape of the piece survives the levelling: the ball's calm intro well
// below everything else, the build under the full sections, the breakdown
// between the intro and the full sections, and every full section (hook,
// answer, climax) at about the same loudness. The second half falls back to
// the breakdown after the second climax and climbs through the build to the
// last one.
TEST_F(ShowMusicLevel, TheArrangementKeepsItsRiseAndFall) {
  const double intro = OrderRms(0);
  const double build = OrderRms(1);
  const double breakdown = OrderRms(4);
  double quietest_full = 0.0;
  double loudest_full = -200.0;
  for (int order : {2, 3, 6, 7, 8, 9, 12}) {
    const double rms = OrderRms(order);
    quietest_full = std::min(quietest_full, rms);
    loudest_full = std::max(loudest_full, rms);
  }
  EXPECT_LT(intro, breakdown - 3.0);
  EXPECT_LT(intro, build - 3.0);
  EXPECT_LT(build, quietest_full);
  EXPECT_LT(breakdown, quietest_full - 1.0);
  EXPECT_LT(loudest_full - quietest_full, 1.0) << "the full sections match";
  EXPECT_NEAR(OrderRms(5), breakdown, 0.5) << "the breakdown repeats";
  EXPECT_NEAR(OrderRms(10), breakdown, 0.5) << "and comes back after the second climax";
  EXPECT_NEAR(OrderRms(11), build, 1.0) << "the build comes back before the last climax";
  // The build climbs out of the breakdown; the last climax is one of the
  // full sections above (its accent is the loudest hit, another test).
  EXPECT_LT(OrderRms(10), OrderRms(11) - 1.0);
}

}  // namespace
}  // namespace prism::artgen
