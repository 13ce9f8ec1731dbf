// Rows of arbitrary cells (every command code, any parameter, any note and
// volume byte) played in both frequency modes: the channel values stay
// within their documented ranges and the song position within the song.
#include <gtest/gtest.h>

#include <random>

#include "player/song_header.h"
#include "playback_fixture.h"
#include "support/case_name.h"

namespace prism::player::testing {
namespace {

class PlaybackRobustness : public PlaybackTest, public ::testing::WithParamInterface<int> {};

RowCell RandomCell(std::mt19937& random) {
  std::uniform_int_distribution<int> byte(0, 255);
  RowCell cell;
  const int note = byte(random);
  cell.note = note < 120 ? static_cast<std::uint8_t>(((note / 12) << 4) | (note % 12))
                         : static_cast<std::uint8_t>(note < 200 ? kNoNote : note < 230 ? kNoteOff : note);
  cell.instrument = static_cast<std::uint8_t>(byte(random) < 200 ? 0 : byte(random));
  cell.command = static_cast<std::uint8_t>(byte(random) % 0x30);
  cell.parameter = static_cast<std::uint8_t>(byte(random));
  cell.volume = static_cast<std::uint8_t>(byte(random));
  return cell;
}

TEST_P(PlaybackRobustness, ArbitraryCellsStayInRange) {
  std::mt19937 random(static_cast<std::uint32_t>(GetParam()));
  std::vector<std::vector<Cells>> patterns(3, std::vector<Cells>(64));
  for (auto& pattern : patterns) {
    for (auto& row : pattern) {
      for (std::uint8_t c = 0; c < 4; ++c) row.push_back({c, RandomCell(random)});
    }
  }
  LoadCells(patterns);
  Song.LinearFrequencies = static_cast<std::uint8_t>(GetParam() & 1);
  Song.FastVolumeSlides = static_cast<std::uint8_t>((GetParam() >> 1) & 1);
  Song.OffsetPastEndStops = static_cast<std::uint8_t>((GetParam() >> 2) & 1);
  Song.PortamentoKeepsSample = Song.OffsetPastEndStops;
  Start();
  for (int tick = 0; tick < 1500; ++tick) {
    RunTicks(1);
    if (HasFatalFailure()) return;
    // A speed 0 or tempo too low would stop the song: keep it going.
    if (GetSpeed() == 0) SetSpeed(3);
    if (GetTempo() < 32) SetTempo(125);
    for (std::uint8_t c = 0; c < 4; ++c) {
      const ChannelState& ch = Channels[c];
      ASSERT_LE(ch.Volume, 64) << "tick " << tick;
      ASSERT_LE(ch.BaseVolume, 64);
      ASSERT_LE(ch.OutVolume, 256);
      ASSERT_LE(ch.Level, 64);
      ASSERT_GE(ch.Period, 1u);
      ASSERT_LE(ch.PlayOctave, 10);
    }
    ASSERT_LE(GetGlobalVolume(), 64);
    ASSERT_LT(GetOrder(), Song.SongLength);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlaybackRobustness, ::testing::Range(0, 8),
                         [](const auto& info) { return prism::testing::CaseName("Seed", info.param); });

}  // namespace
}  // namespace prism::player::testing
