// The show's music as the audience hears it, at the moments the scenes are
// cut to: the accents at row 33 of orders 6, 9 and 12 (the tunnel's and the
// disc's white flashes, the last banner) must be the loudest hits of their
// positions, and the closing chord must have died away before the show's
// last frame, so that the show ends in silence rather than on a cut.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
using testing::RenderedAudio;

constexpr double kOrderSeconds = 6.4;
constexpr double kRowSeconds = 0.1;
constexpr int kAccentRow = 33;
// The last scene fades the screen out over 34 frames (about 0.49 s at
// 70 Hz) once the music passes order 12; the show's sound ends there.
constexpr double kClosingChordStart = 13 * kOrderSeconds;
constexpr double kShowEnd = kClosingChordStart + 34.0 / 70.0;
constexpr double kRenderSeconds = kClosingChordStart + 1.2;

double Dbfs(int peak) { return peak > 0 ? 20.0 * std::log10(peak / testing::kFullScale) : -200.0; }

class ShowMusicMoments : public prism::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    player::FreeModule();
    player::SetSongDataLimit(player::kDefaultSongDataLimit);
    player::SetPlaybackStopper(nullptr);
    audio_ = testing::RenderShowModule(kRenderSeconds);
    ASSERT_GT(audio_.rate_hz, 0u) << "the module loads and the card plays";
    ASSERT_GE(audio_.frame_count(), FrameAt(kRenderSeconds) - 1);
  }
  void TearDown() override {
    player::StopPlayback();
    player::FreeModule();
    player::SetCardPort(0x220);
    player::SetCardDma(0);
    player::SetCardIrq(0);
    MachineTest::TearDown();
  }

  // Music time to frames. What a row plays sounds about a row later in the
  // render than the row's nominal time (the card's and the player's start
  // and buffering); the windows below allow for that.
  std::size_t FrameAt(double seconds) const { return static_cast<std::size_t>(seconds * audio_.rate_hz); }

  // The largest magnitude of either side in [first, end).
  int Peak(std::size_t first, std::size_t end) const {
    int peak = 0;
    end = std::min(end, audio_.frame_count());
    for (std::size_t i = 2 * first; i < 2 * end; ++i) peak = std::max(peak, std::abs(static_cast<int>(audio_.frames[i])));
    return peak;
  }

  RenderedAudio audio_;
};

TEST_F(ShowMusicMoments, EachAccentIsTheLoudestHitOfItsPosition) {
  // Row 32 is silent and rows 28 to 31 hold only a soft snare crescendo, so
  // what sounds from row 32 to row 35 is the accent, late by up to two rows.
  const std::size_t window = FrameAt(0.010);
  for (int order : {6, 9, 12}) {
    SCOPED_TRACE("order " + std::to_string(order));
    const double start = order * kOrderSeconds;
    const std::size_t first = FrameAt(start);
    const std::size_t end = FrameAt(start + kOrderSeconds);
    const std::size_t accent_first = FrameAt(start + (kAccentRow - 1) * kRowSeconds);
    const std::size_t accent_end = FrameAt(start + (kAccentRow + 2) * kRowSeconds);
    int accent = 0;
    int elsewhere = 0;
    double elsewhere_row = 0.0;
    for (std::size_t at = first; at + window <= end; at += window) {
      const int peak = Peak(at, at + window);
      if (at >= accent_first && at + window <= accent_end) {
        accent = std::max(accent, peak);
      } else if (peak > elsewhere) {
        elsewhere = peak;
        elsewhere_row = static_cast<double>(at - first) / audio_.rate_hz / kRowSeconds;
      }
    }
    EXPECT_GT(accent, elsewhere) << "accent " << Dbfs(accent) << " dBFS, row " << elsewhere_row << " "
                                 << Dbfs(elsewhere) << " dBFS";
    std::printf("order %d: accent %.2f dBFS; elsewhere at most %.2f dBFS (row %.1f)\n", order, Dbfs(accent),
                Dbfs(elsewhere), elsewhere_row);
  }
}

TEST_F(ShowMusicMoments, TheClosingChordDiesAwayBeforeTheShowEnds) {
  // The chord starts loud...
  EXPECT_GT(Dbfs(Peak(FrameAt(kClosingChordStart), FrameAt(kClosingChordStart + 0.1))), -12.0);
  // ...and the last 30 ms of the show, and whatever would follow, are
  // below -40 dBFS. Counted from the chord's nominal start, which is before
  // it sounds: the stricter bound.
  const int tail = Peak(FrameAt(kShowEnd - 0.030), FrameAt(kRenderSeconds));
  EXPECT_LT(Dbfs(tail), -40.0);
  std::printf("closing chord: %.1f dBFS from %.3f s\n", Dbfs(tail), kShowEnd - 0.030);
}

}  // namespace
}  // namespace prism::artgen
