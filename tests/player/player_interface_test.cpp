// The player interface: start-up values, amplification and spread, the
// position and volume controls, pans and mutes, voices outside the song,
// level meters and the queries' bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/machine.h"
#include "player/card_access.h"
#include "player/card_ports.h"
#include "player/command_code.h"
#include "player/song_header.h"
#include "player/volume_table.h"
#include "playback_fixture.h"
#include "port_tap.h"

namespace prism::player::testing {
namespace {

// Gives these tests a suite name of their own. The volume table tests use plain TEST, as they need
// neither a machine nor a song.
class PlayerInterface : public PlaybackTest {};

TEST(VolumeTable, BaseEntriesAndAmplitudes) {
  EXPECT_EQ(VolumeTableBase[0], 0x4000);
  EXPECT_EQ(VolumeTableBase[1], 0x7000);
  EXPECT_EQ(VolumeTableBase[64], 0xD7C0);
  EXPECT_EQ(VolumeTableBase[128], 0xE7E0);
  EXPECT_EQ(VolumeTableBase[256], 0xF7F0);
  const double full = VolumeWordAmplitude(VolumeTableBase[256]);
  for (std::size_t i = 1; i < VolumeTableBase.size(); ++i) {
    EXPECT_GE(VolumeTableBase[i], VolumeTableBase[i - 1]) << i;
    // A volume word carries its 12-bit index in the upper bits, so the low four stay clear.
    EXPECT_EQ(VolumeTableBase[i] & 0x000F, 0) << i;
    if (i >= 16) {
      EXPECT_NEAR(VolumeWordAmplitude(VolumeTableBase[i]) / full, static_cast<double>(i) / 256, 0.02) << i;
    }
  }
}

// Every entry between the given ones against the nearest of all 4,096
// volume indices, tried one by one (the lower index of two as near), kept
// between its given neighbours.
TEST(VolumeTable, EveryEntryIsTheNearestIndexOfAllBetweenItsGivenNeighbours) {
  const std::vector<std::pair<std::uint16_t, std::uint16_t>> given = {
      {0, 0x4000},   {1, 0x7000},   {2, 0x7FF0},   {3, 0x8FF0},   {4, 0x9400},   {8, 0xA600},  {16, 0xB700},
      {32, 0xC780},  {64, 0xD7C0},  {128, 0xE7E0}, {192, 0xF1F0}, {255, 0xF7E0}, {256, 0xF7F0}};
  const double full = VolumeWordAmplitude(0xF7F0);
  // Neighbouring pairs bracket the entries to be searched: 4 and 8 leave 5, 6 and 7 between them,
  // while 0 and 1 leave none.
  for (std::size_t g = 0; g + 1 < given.size(); ++g) {
    const auto [low_entry, low_word] = given[g];
    const auto [high_entry, high_word] = given[g + 1];
    EXPECT_EQ(VolumeTableBase[low_entry], low_word);
    for (std::uint16_t i = low_entry + 1; i < high_entry; ++i) {
      // Amplitude grows in a straight line with the entry number: entry 96 aims at 96 / 256 =
      // 0.375 of full.
      const double amplitude = full * i / 256;
      std::uint16_t nearest = 0;
      for (std::uint16_t index = 1; index < 4096; ++index) {
        const auto word = static_cast<std::uint16_t>(index << 4);
        const auto nearest_word = static_cast<std::uint16_t>(nearest << 4);
        if (std::abs(VolumeWordAmplitude(word) - amplitude) < std::abs(VolumeWordAmplitude(nearest_word) - amplitude)) {
          nearest = index;
        }
      }
      const auto expected = std::clamp(static_cast<std::uint16_t>(nearest << 4), low_word, high_word);
      EXPECT_EQ(VolumeTableBase[i], expected) << "entry " << i;
    }
  }
  EXPECT_EQ(VolumeTableBase[256], 0xF7F0);
}

// An amplification of 255 picks the factor from the channel count, while another value, such as
// 48, is used as itself plus 16. A factor of 64 leaves the base table unchanged.
TEST(VolumeTable, AmplificationFactorsAndSaturation) {
  EXPECT_EQ(AmplificationFactor(255, 4), 64u);
  EXPECT_EQ(AmplificationFactor(255, 7), 63u);
  EXPECT_EQ(AmplificationFactor(255, 32), 54u);
  EXPECT_EQ(AmplificationFactor(255, 0), 64u);
  EXPECT_EQ(AmplificationFactor(48, 7), 64u);
  RebuildVolumeTable(64);
  EXPECT_EQ(VolumeTable, VolumeTableBase);
  RebuildVolumeTable(63);
  EXPECT_EQ(VolumeTable[0], 0x4000);
  EXPECT_EQ(VolumeTable[256], 0x4000 + (0xF7F0 - 0x4000) * 63 / 64);
  // 270 is the factor of the highest explicit amplification, 254. It scales the distance from
  // 0x4000 by more than four, far past 16 bits, so the top entry must saturate, while entry 0 has
  // no distance to scale.
  RebuildVolumeTable(254 + 16);
  EXPECT_EQ(VolumeTable[256], kTopVolumeWord);
  EXPECT_EQ(VolumeTable[0], 0x4000);
}

TEST_F(PlayerInterface, StartPlaybackWithAmplification255ScalesByChannelCount) {
  for (const int channels : {4, 7, 32}) {
    // The only note is on the last channel, so the played channel count comes out as the number
    // under test.
    Load(MakeSong({{{S3mEntry{static_cast<std::uint8_t>(channels - 1), kNote40, 1}}}}, channels));
    Start(255);
    EXPECT_EQ(GetChannelCount(), channels);
    const std::uint32_t k = channels == 4 ? 64 : channels == 7 ? 63 : 54;
    EXPECT_EQ(VolumeTable[256], 0x4000 + (0xF7F0 - 0x4000) * k / 64) << channels;
    StopPlayback();
  }
}

TEST_F(PlayerInterface, StereoSpreadPansAndCardPositions) {
  Load(MakeSong({{{S3mEntry{0, kNote40, 1}}}}, 4));
  ChannelSide[2] = kSideCentre;
  ChannelSide[3] = kSideExplicitPan | 3;
  PortTap tap = TapCard(0x220);
  Start(48, 36);
  // Pans run from 0 to 255 around 128, and the spread moves left down and right up: 128 - 36 = 92
  // and 128 + 36 = 164. An explicit pan of 3 is widened to 3 x 17 = 51.
  EXPECT_EQ(GetChannelPan(0), 92);
  EXPECT_EQ(GetChannelPan(1), 164);
  EXPECT_EQ(GetChannelPan(2), 128);
  EXPECT_EQ(GetChannelPan(3), 51);
  // Starting at -1 makes a voice that gets no pan write fail the comparison. The last write to
  // each voice counts, and the card's position is the pan divided by 16: 92 gives 5 and 164 gives
  // 10.
  std::array<int, 4> positions{-1, -1, -1, -1};
  for (const RegisterWrite& w : tap.RegisterWrites()) {
    if (w.reg == kPanPosition && w.voice < 4) positions[w.voice] = w.value;
  }
  EXPECT_EQ(positions, (std::array<int, 4>{5, 10, 8, 3}));
  StopPlayback();
  tap.Clear();
  // A spread of -128 swaps the sides: the left pan would be 128 + 128 = 256 and the right one 128
  // - 128 = 0.
  Start(48, -128);
  EXPECT_EQ(GetChannelPan(0), 0) << "256 keeps its low 8 bits";
  EXPECT_EQ(GetChannelPan(1), 0);
  for (const RegisterWrite& w : tap.RegisterWrites()) {
    if (w.reg == kPanPosition && w.voice == 0) {
      EXPECT_EQ(w.value, 0);
    }
  }
  SetStereoSpread(64);
  EXPECT_EQ(GetChannelPan(0), 64);
  EXPECT_EQ(GetChannelPan(1), 192);
  EXPECT_EQ(GetChannelPan(3), 51) << "an explicit pan stays";
}

TEST_F(PlayerInterface, BeforeTheFirstRowOrderAndRowAreZeroEvenOnASecondStart) {
  Load(MakeSong({{{S3mEntry{0, kNote40, 1}}, {}, {}, {{0, std::nullopt, 0, std::nullopt, S3mCommandByte('C'), 0x12}}}, {}}));
  Start();
  EXPECT_EQ(GetOrder(), 0);
  EXPECT_EQ(GetRow(), 0);
  // At speed 6 a row starts on every sixth tick, the first one included. Thirty ticks therefore
  // start five rows: 0 to 3 of order 0, then the target of the break. The break parameter is read
  // as decimal digits, so 0x12 means row 12.
  RunTicks(6 * 5);
  EXPECT_EQ(GetOrder(), 1);
  EXPECT_EQ(GetRow(), 12);
  StopPlayback();
  Start();
  EXPECT_EQ(GetOrder(), 0);
  EXPECT_EQ(GetRow(), 0);
  // The first run ended after a pattern break; nothing of it may carry over, or the second run
  // would not begin at row 0.
  EXPECT_EQ(Player.JumpPending, 0);
  EXPECT_EQ(Player.BreakRow, 0);
  RunTicks(6);
  EXPECT_EQ(rows().back().order, 0);
  EXPECT_EQ(rows().back().row, 0);
}

TEST_F(PlayerInterface, JumpToOrderAcceptsOrdersBelowTheLengthAndFFFFh) {
  Load(MakeSong({{}, {}, {}}));
  Start();
  // At speed 1 each tick starts a row, so tick counts below are row counts.
  SetSpeed(1);
  RunTicks(3);
  EXPECT_EQ(GetRow(), 2);
  JumpToOrder(3);  // the song length: ignored
  EXPECT_EQ(GetRow(), 2);
  // RowCounter already holds the row to start next, one ahead of what GetRow reports, and an
  // ignored jump must leave it alone.
  EXPECT_EQ(Player.RowCounter, 3);
  JumpToOrder(2);
  // The position changes at once, but the row itself starts on the next tick.
  EXPECT_EQ(GetRow(), 0);
  RunTicks(1);
  EXPECT_EQ(rows().back().order, 2);
  EXPECT_EQ(rows().back().row, 0);
  RunTicks(4);
  JumpToOrder(kRestartCurrentOrder);
  RunTicks(1);
  EXPECT_EQ(rows().back().order, 2);
  EXPECT_EQ(rows().back().row, 0);
  // The restart also puts the channels back to their state from before any note.
  EXPECT_EQ(Channels[0].Instrument, kNoInstrumentNumber);
  EXPECT_EQ(Channels[0].Period, kStartPeriod);
}

TEST_F(PlayerInterface, LevelMeterFallsFrom64ToZeroIn1024Interrupts) {
  Load(MakeSong({{{S3mEntry{0, kNote40, 1}}}}));
  Start();
  RunInterrupts(126);  // the row at 121, pass B at 126
  EXPECT_EQ(GetChannelLevel(0), 64);
  // The meter's timer started with the note at 121.
  RunInterrupts(1024 - 5 - 1);
  // The meter loses 64 steps in 1,024 interrupts, one for every 16. This is interrupt 121 + 1,023,
  // the last on which a step remains.
  EXPECT_EQ(GetChannelLevel(0), 1);
  RunInterrupts(1);
  EXPECT_EQ(GetChannelLevel(0), 0);
}

TEST_F(PlayerInterface, TriggeredLastsUntil96InterruptsOrTheNextRow) {
  Load(MakeSong({{{S3mEntry{0, kNote40, 1}}}}));
  Start();
  RunInterrupts(121);
  EXPECT_EQ(GetChannelTriggered(0), 1);
  RunInterrupts(95);
  EXPECT_EQ(GetChannelTriggered(0), 1);
  // The 96 interrupts end at 217, before the next row at 241, so here it is the time limit that
  // clears the flag.
  RunInterrupts(1);
  EXPECT_EQ(GetChannelTriggered(0), 0);
}

TEST_F(PlayerInterface, MutedChannelsKeepComputingButSendVolumeZero) {
  Load(MakeSong({{{S3mEntry{0, kNote40, 1}, S3mEntry{1, kNote40, 1}}}}));
  Start();
  // The mute is set before the first row, so that even the note's first volume writes must be
  // silent.
  SetChannelMute(0, 1);
  EXPECT_EQ(IsChannelMuted(0), 1);
  EXPECT_EQ(IsChannelMuted(1), 0);
  PortTap tap = TapCard(0x220);
  RunInterrupts(126);
  EXPECT_EQ(GetChannelVolume(0), 64);
  EXPECT_EQ(GetChannelLevel(0), 0);
  EXPECT_EQ(GetChannelLevel(1), 64);
  bool loud_on_0 = false;
  for (const RegisterWrite& w : tap.RegisterWrites()) {
    // Only the high bytes are compared, so a difference from the silent word in its low byte does
    // not count as loud.
    if (w.voice == 0 && (w.reg == kVolumeRampEnd || w.reg == kCurrentVolume) && (w.value >> 8) > (VolumeTable[0] >> 8)) {
      loud_on_0 = true;
    }
  }
  EXPECT_FALSE(loud_on_0);
  SetChannelMute(0, 0);
  EXPECT_EQ(IsChannelMuted(0), 0);
  SetSampleMute(0, 0, 1);
  // Six ticks lead to the next row at interrupt 241, and five more interrupts to the pass that
  // updates the levels.
  RunTicks(6);
  RunInterrupts(5);
  EXPECT_EQ(GetChannelLevel(1), 0) << "a muted sample holds its channels at 0";
}

TEST_F(PlayerInterface, VolumesAndSpeedControls) {
  Load(MakeSong({{}}));
  Start();
  SetGlobalVolume(100);
  EXPECT_EQ(GetGlobalVolume(), 64);
  SetGlobalVolume(20);
  EXPECT_EQ(GetGlobalVolume(), 20);
  ResetGlobalVolume();
  EXPECT_EQ(GetGlobalVolume(), 64);
  SetMasterVolume(70);
  EXPECT_EQ(GetMasterVolume(), 64);
  // Speed and tempo keep only their low byte: 0x103 becomes 3 and 0x150 becomes 0x50. A new speed
  // also reloads the tick countdown.
  SetSpeed(0x103);
  EXPECT_EQ(GetSpeed(), 3);
  EXPECT_EQ(Player.TickCountdown, 3);
  SetTempo(0x150);
  EXPECT_EQ(GetTempo(), 0x50);
  ResetSpeedAndTempo();
  EXPECT_EQ(GetSpeed(), 6);
  EXPECT_EQ(GetTempo(), 125);
  // At tempo 125 the step is 2^32 / 20, rounded down. Twenty steps reach 0xFFFFFFF0, just short of
  // 2^32, which agrees with the first row starting on interrupt 121 rather than 120.
  EXPECT_EQ(Player.TickStep, 0x0CCC'CCCCu);
  SetPeriodLimits(1);
  EXPECT_EQ(Song.MinPeriod, 453u);
  SetPeriodLimits(0);
  EXPECT_EQ(Song.MaxPeriod, 27'392u);
}

TEST_F(PlayerInterface, ArgumentsOutOfRangeAreIgnoredOrAnsweredWithZero) {
  Load(MakeSong({{{S3mEntry{0, kNote40, 1}}}}));
  Start();
  RunTicks(6);
  // 32 is the first channel number out of range; the larger ones would also show a check that
  // looks at the low bits alone.
  for (const std::uint16_t channel : {32, 33, 255, 0xFFFF}) {
    EXPECT_EQ(GetChannelVolume(channel), 0);
    EXPECT_EQ(GetChannelLevel(channel), 0);
    EXPECT_EQ(GetChannelInstrument(channel), 0);
    EXPECT_EQ(IsChannelMuted(channel), 0);
    SetChannelMute(channel, 1);
    SetChannelPan(channel, 3);
    StopVoice(channel);
    PlaySample(channel, 0, 0, 0, 4);
  }
  // The mask has one bit per channel, set while it is not muted. A mute of channel 32 that wrapped
  // around would have cleared bit 0.
  EXPECT_EQ(Player.ChannelMask, 0xFFFF'FFFFu);
  EXPECT_EQ(GetPatternRows(256), 0);
  EXPECT_EQ(GetPatternRows(0), 64);
  // Out of range, these return a pointer that can still be read and leads to a zero byte.
  EXPECT_EQ(*GetInstrument(9), 0);
  EXPECT_EQ(*GetSample(0, 3), 0);
  EXPECT_EQ(GetSampleField(0, 0, SampleField::kLength), 1000u);
  EXPECT_EQ(GetSampleField(0, 0, SampleField::kC2Speed), 8363u);
  EXPECT_EQ(GetSampleField(5, 0, SampleField::kLength), 0u);
  EXPECT_EQ(GetInstrumentSampleCount(0), 1);
}

TEST_F(PlayerInterface, PlaySampleStartsAVoiceOutsideTheSongAndStopPlaybackStopsIt) {
  Load(MakeSong({{}}));
  Start();
  PortTap tap = TapCard(0x220);
  // Channel 10 lies outside the song's four channels, so no row of the song writes to this voice.
  PlaySample(10, 0, 0, 0, 4);
  std::vector<RegisterWrite> on_10;
  for (const RegisterWrite& w : tap.RegisterWrites()) {
    if (w.voice == 10) on_10.push_back(w);
  }
  ASSERT_FALSE(on_10.empty());
  // The voice is stopped before its registers are set up, and the write that starts it comes last.
  EXPECT_EQ(on_10.front().reg, kVoiceControl);
  EXPECT_EQ(on_10.front().value, kVoiceStop);
  EXPECT_EQ(on_10.back().reg, kVoiceControl);
  EXPECT_EQ(on_10.back().value, 0x08) << "a forward loop, 8-bit";
  bool frequency = false;
  // 194 is the frequency word of semitone 0 in octave 4 for an 8,363 Hz sample.
  for (const RegisterWrite& w : on_10) frequency |= w.reg == kFrequencyControl && w.value == 194;
  EXPECT_TRUE(frequency);
  // PlaySample itself began with a stop of voice 10, so the earlier writes are dropped to leave
  // only those of StopPlayback.
  tap.Clear();
  StopPlayback();
  bool stopped = false;
  for (const RegisterWrite& w : tap.RegisterWrites()) stopped |= w.voice == 10 && w.reg == kVoiceControl && w.value == kVoiceStop;
  EXPECT_TRUE(stopped);
}

TEST_F(PlayerInterface, NothingLoadedNothingStarts) {
  // SetUp has freed any module, so Start finds no song. The StopPlayback after it must cope with
  // nothing running.
  Start();
  EXPECT_FALSE(PlaybackRunning());
  StopPlayback();
}

TEST_F(PlayerInterface, FreeModuleStopsPlaybackAndRestoresTheVector) {
  Load(MakeSong({{}}));
  platform::Machine& machine = platform::TheMachine();
  // Vector 8 is the PC's timer interrupt. It is read before the first start, while it still holds
  // the BIOS handler.
  const platform::InterruptHandler bios = machine.Vectors()[8];
  Start();
  Start();  // a second start stops the first: the saved vector stays the BIOS's
  EXPECT_EQ(TickHandler.previous, bios);
  FreeModule();
  EXPECT_FALSE(PlaybackRunning());
  EXPECT_EQ(machine.Vectors()[8], bios);
}

}  // namespace
}  // namespace prism::player::testing
