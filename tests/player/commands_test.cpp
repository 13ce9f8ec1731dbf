// Row commands and volume-column commands on tiny songs: traces of
// per-tick channel values and of the card's register writes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "player/card_access.h"
#include "player/card_ports.h"
#include "player/command_code.h"
#include "player/command_dispatch.h"
#include "player/pitch_tables.h"
#include "player/song_header.h"
#include "playback_fixture.h"
#include "port_tap.h"

namespace prism::player::testing {
namespace {

// Multiplies before dividing by 256, so no fraction of the table entry is lost, then shifts right
// once per octave, which halves the period. The index steps by 64 because that many entries cover
// one semitone. A period of 1712 gives RateFactorTable[4] / 1712, rounded down.
std::uint16_t FrequencyOf(std::uint8_t semitone, std::uint8_t octave) {
  const std::uint32_t period = (std::uint32_t{4096} * PeriodTable[semitone * 64u] / 256) >> octave;
  return static_cast<std::uint16_t>(RateFactorTable[4] / period);
}

class Commands : public PlaybackTest {
 protected:
  ChannelState& ch(int c = 0) { return Channels[static_cast<std::size_t>(c)]; }
  // Starts and runs to the first row (its first tick done).
  void StartToFirstRow() {
    Start();
    // At the starting speed of 6 the first row begins on the sixth tick. Tests that trace the row
    // from its start therefore run five ticks first instead.
    RunTicks(6);
  }
  template <typename T>
  std::vector<T> Trace(int ticks, const std::function<T()>& value) {
    std::vector<T> values;
    EachTick(static_cast<std::uint32_t>(ticks), [&] { values.push_back(value()); });
    return values;
  }
  std::vector<int> VolumeTrace(int ticks, int c = 0) {
    return Trace<int>(ticks, [&, c] { return int{ch(c).Volume}; });
  }
};

TEST_F(Commands, ArpeggioPlaysBaseLowNibbleHighNibbleInTurn) {
  // The nested lists run from orders to rows to channel-and-cell pairs. Parameter 0x47 gives
  // offsets of 4 and 7 semitones, and the low nibble sounds first: C, G, E.
  LoadCells({{{{0, Cell(kNote40, kArpeggio, 0x47)}}}});
  Start();
  RunTicks(5);
  PortTap tap = TapCard(0x220);
  RunTicks(6);
  RunInterrupts(5);
  std::vector<std::uint16_t> written;
  for (const RegisterWrite& w : tap.RegisterWrites()) {
    if (w.voice == 0 && w.reg == kFrequencyControl) written.push_back(w.value);
  }
  const std::uint16_t c = FrequencyOf(0, 4), g = FrequencyOf(7, 4), e = FrequencyOf(4, 4);
  EXPECT_EQ(written, (std::vector<std::uint16_t>{c, g, e, c, g, e}));
}

TEST_F(Commands, ArpeggioZeroReplaysTheLastArpeggio) {
  // Row 1 brings a higher note with parameter 0, so frequencies worked out again from that note
  // would differ from those saved after row 0.
  LoadCells({{{{0, Cell(kNote40, kArpeggio, 0x47)}}, {{0, Cell(0x50, kArpeggio, 0)}}}});
  StartToFirstRow();
  const auto first = ch().ArpeggioFrequency;
  RunTicks(6);
  EXPECT_EQ(ch().ArpeggioFrequency, first) << "whatever note is playing now";
  EXPECT_EQ(ch().ArpeggioActive, 1);
}

TEST_F(Commands, VolumeSlideHighNibbleWinsOnLaterTicksLowOnTheFirstWithFastSlides) {
  for (const std::uint8_t fast : {0, 1}) {
    // In 0x12 the high nibble slides up by 1 and the low nibble down by 2. Normally the five later
    // ticks take 32 to 37. With fast slides the first tick also subtracts 2, so the row runs from
    // 30 to 35.
    LoadCells({{{{0, Cell(kNote40, kVolumeSlide, 0x12, 32)}}}});
    Song.FastVolumeSlides = fast;
    Start();
    RunTicks(5);
    const std::vector<int> volumes = VolumeTrace(6);
    if (fast == 0) {
      EXPECT_EQ(volumes, (std::vector<int>{32, 33, 34, 35, 36, 37}));
    } else {
      EXPECT_EQ(volumes, (std::vector<int>{30, 31, 32, 33, 34, 35}));
    }
    StopPlayback();
  }
}

TEST_F(Commands, VolumeColumnSlidesAndFineSlides) {
  // Column 5x/6x slide on later ticks, 7x/8x once on the first.
  LoadCells({{{{0, Cell(kNote40, 0x7F, 0, 0x52)}, {1, Cell(kNote40, 0x7F, 0, 0x63)}, {2, Cell(kNote40, 0x7F, 0, 0x74)},
               {3, Cell(kNote40, 0x7F, 0, 0x84)}}}});
  Start();
  RunTicks(5);
  std::vector<std::vector<int>> volumes(4);
  EachTick(3, [&] {
    for (int c = 0; c < 4; ++c) volumes[static_cast<std::size_t>(c)].push_back(ch(c).Volume);
  });
  // Channel 0 loses 2 on each later tick. Channel 1 would gain 3 but already stands at the limit
  // of 64.
  EXPECT_EQ(volumes[0], (std::vector<int>{64, 62, 60}));
  EXPECT_EQ(volumes[1], (std::vector<int>{64, 64, 64}));
  EXPECT_EQ(volumes[2], (std::vector<int>{60, 60, 60}));
  EXPECT_EQ(volumes[3], (std::vector<int>{64, 64, 64}));
}

TEST_F(Commands, SetTempoNeedsMoreThan20h) {
  // The two values lie on either side of the limit: 32 leaves the tempo at 125, while 33 is taken.
  // Row 1 still comes after six ticks, so the refused value does not act as a speed either.
  LoadCells({{{{0, Command(kSetTempo, 0x20)}}, {{0, Command(kSetTempo, 0x21)}}}});
  StartToFirstRow();
  EXPECT_EQ(GetTempo(), 125);
  RunTicks(6);
  EXPECT_EQ(GetTempo(), 0x21);
  EXPECT_EQ(Player.ResetTempo, 0x21);
}

TEST_F(Commands, SetSpeedLastsTheCurrentRowFromItsStart) {
  LoadCells({{{{0, Command(kSetSpeed, 2)}}, {}, {}}});
  StartToFirstRow();
  RunTicks(2);
  EXPECT_EQ(GetRow(), 1);
  RunTicks(2);
  EXPECT_EQ(GetRow(), 2);
  // SetSpeed changes the running speed but leaves ResetSpeed alone, so the reset brings back the
  // song's 2 rather than this 6.
  SetSpeed(6);
  ResetSpeedAndTempo();
  EXPECT_EQ(GetSpeed(), 2) << "the song's set-speed also set ResetSpeed";
}

TEST_F(Commands, PatternBreakPastRow63GoesToRow63OfTheNextOrder) {
  LoadCells({{{{0, Command(kPatternBreak, 64)}}}, {}});
  StartToFirstRow();
  RunTicks(6);
  EXPECT_EQ(GetOrder(), 1);
  EXPECT_EQ(GetRow(), 63);
}

TEST_F(Commands, PatternBreakPastTheLastOrderGoesToOrder0NotTheRestartOrder) {
  LoadCells({{}, {{{0, Command(kPatternBreak, 5)}}}});
  Song.RestartOrder = 1;
  Start();
  JumpToOrder(1);
  RunTicks(12);
  EXPECT_EQ(GetOrder(), 0);
  EXPECT_EQ(GetRow(), 5);
  EXPECT_EQ(GetLoopCount(), 1);
}

TEST_F(Commands, PositionJumpToTheCurrentOrderCountsALoop) {
  LoadCells({{}, {{{0, Command(kPositionJump, 1)}}}});
  Start();
  JumpToOrder(1);
  // The second play of the row starts on tick 12. Its command has run by then, but its jump has
  // not been carried out, so a count of 2 shows that the loop is counted when the command runs.
  RunTicks(12);
  ASSERT_EQ(rows().size(), 2u);
  EXPECT_EQ(rows()[0].order, 1);
  EXPECT_EQ(rows()[1].order, 1);
  EXPECT_EQ(rows()[1].row, 0);
  // Each play of the row jumps back to where it is.
  EXPECT_EQ(GetLoopCount(), 2);
}

TEST_F(Commands, PositionJumpToOrder0PlaysItsFirstRowAndNeverReads255) {
  LoadCells({{{}, {{0, Command(kPositionJump, 0)}}}, {}});
  StartToFirstRow();
  RunTicks(6);  // row 1: the jump
  std::vector<int> orders;
  // Reading the order after each tick would expose a passing value, such as the 255 that a byte
  // gives one step below 0, before order 0 is played.
  EachTick(6, [&] { orders.push_back(GetOrder()); });
  for (const int order : orders) EXPECT_EQ(order, 0);
  EXPECT_EQ(GetRow(), 0);
  // The interrupt number is copied from the recorded row itself, so the comparison really covers
  // the order, the row and the delay flag.
  EXPECT_EQ(rows().back(), (StartedRow{rows().back().interrupt, 0, 0, false}));
  EXPECT_EQ(GetLoopCount(), 1);
}

TEST_F(Commands, PositionJumpToTheSongLengthRestartsAndABreakAfterItTakesItsRow) {
  // Order 9 lies beyond this song of two orders. Lower channels run first, so the break on channel
  // 1 finds the jump already made. Restart order 1 keeps the expected order 0 distinct from a
  // plain restart.
  LoadCells({{{{0, Command(kPositionJump, 9)}, {1, Command(kPatternBreak, 7)}}}, {}});
  Song.RestartOrder = 1;
  StartToFirstRow();
  RunTicks(6);
  // The break of the higher channel goes to order 0 (the jump pointed at the
  // song length), row 7.
  EXPECT_EQ(GetOrder(), 0);
  EXPECT_EQ(GetRow(), 7);
}

TEST_F(Commands, PositionJumpCancelsABreakOfALowerChannelButKeepsItsRow) {
  LoadCells({{{{0, Command(kPatternBreak, 9)}, {1, Command(kPositionJump, 0)}}}, {}});
  StartToFirstRow();
  RunTicks(6);
  // The break by itself would go to order 1. The later jump replaces that target with 0 but leaves
  // row 9 in place.
  EXPECT_EQ(GetOrder(), 0);
  EXPECT_EQ(GetRow(), 9);
  EXPECT_EQ(GetLoopCount(), 1);
}

TEST_F(Commands, NoteCutSilencesFromTheTickItNames) {
  LoadCells({{{{0, Cell(kNote40, kNoteCut, 3)}, {1, Cell(kNote40, kNoteCut, 0)}}}});
  Start();
  RunTicks(5);
  EXPECT_EQ(VolumeTrace(6), (std::vector<int>{64, 64, 64, 0, 0, 0}));
  EXPECT_EQ(ch(1).Volume, 64) << "note cut 0 never cuts";
}

TEST_F(Commands, RetriggerCountCarriesIntoTheNextRow) {
  LoadCells({{{{0, Cell(kNote40, kRetrigger, 0x93, 40)}}, {{0, Command(kRetrigger, 0x93)}}}});
  Start();
  RunTicks(5);
  std::vector<int> restarts;
  std::vector<int> volumes;
  // Seven ticks take in the first tick of row 1. Parameter 0x93 retriggers every 3 ticks, and if
  // the count began anew with the row, no retrigger would fall on that tick.
  EachTick(7, [&] {
    restarts.push_back(ch().VoiceAction);
    volumes.push_back(ch().Volume);
  });
  // Tick 0 starts the note (2); tick 3 retriggers with +1; the next row's
  // first tick retriggers again, the count carried over.
  EXPECT_EQ(restarts, (std::vector<int>{2, 0, 0, 2, 0, 0, 2}));
  EXPECT_EQ(volumes, (std::vector<int>{40, 40, 40, 41, 41, 41, 42}));
}

TEST_F(Commands, TremorSoundsTwoTicksAndRestsThree) {
  // In 0x23 the high nibble gives the two sounding ticks and the low nibble the three silent ones.
  // Counting starts on tick 1, so the note's first tick adds a third 50 at the front.
  LoadCells({{{{0, Cell(kNote40, kTremor, 0x23, 50)}}, {{0, Command(kTremor, 0x23)}}}});
  Start();
  RunTicks(5);
  // The next row's first tick runs no tremor step: the silent phase holds
  // through it, and the count goes on.
  EXPECT_EQ(VolumeTrace(12), (std::vector<int>{50, 50, 50, 0, 0, 0, 0, 50, 50, 0, 0, 0}));
}

TEST_F(Commands, SampleOffsetPastTheEndPlaysFromTheStartOrStops) {
  for (const std::uint8_t stops : {0, 1}) {
    LoadCells({{{{0, Cell(kNote40, kSampleOffset, 0x20)}, {1, Cell(kNote40, kSampleOffset, 0x02)}}}});
    Song.OffsetPastEndStops = stops;
    Start();
    RunTicks(5);
    PortTap tap = TapCard(0x220);
    RunTicks(1);
    EXPECT_EQ(ch(0).SampleOffset, 0) << "8,192 is past the end of 1,000";
    EXPECT_EQ(ch(1).SampleOffset, 512);
    EXPECT_EQ(ch(0).VoiceAction, stops == 1 ? kVoiceRestartStopped : kVoiceRestartPlaying);
    RunInterrupts(5);
    int started = 0;
    for (const RegisterWrite& w : tap.RegisterWrites()) {
      if (w.voice == 0 && w.reg == kVoiceControl && w.value != kVoiceStop) ++started;
    }
    EXPECT_EQ(started, stops == 1 ? 0 : 1);
    StopPlayback();
  }
}

TEST_F(Commands, SixteenBitSampleOffsetIsComparedInPoints) {
  LoadCells({{}});
  Start();
  // A channel holding a 16-bit sample of 1,000 bytes (500 points) whose note
  // just started.
  ch().Is16Bit = 1;
  // This end is in bytes. Offset 512 is below 1,000 but above the 500 points, so a comparison in
  // bytes would let it through.
  ch().SampleEnd = 1000;
  ch().Triggered = 1;
  FirstTickTable[kSampleOffset](CommandCall{0, kSampleOffset, 0x02});
  EXPECT_EQ(ch().SampleOffset, 0) << "512 points are past 500";
  FirstTickTable[kSampleOffset](CommandCall{0, kSampleOffset, 0x01});
  EXPECT_EQ(ch().SampleOffset, 256);
  ch().Triggered = 0;
  ch().SampleOffset = 0;
  FirstTickTable[kSampleOffset](CommandCall{0, kSampleOffset, 0x01});
  EXPECT_EQ(ch().SampleOffset, 0) << "only on a row that starts a note";
}

TEST_F(Commands, VolumeColumnB8SetsPan136) {
  LoadCells({{{{0, Cell(kNote40, 0x7F, 0, 0xB8)}}}});
  StartToFirstRow();
  EXPECT_EQ(ch().BasePan, 136);
  EXPECT_EQ(GetChannelPan(0), 136);
  StopPlayback();
  SetPanningEffects(0);
  Start();
  RunTicks(6);
  EXPECT_EQ(ch().BasePan, 92) << "panning commands off: the side pan stays";
}

TEST_F(Commands, PatternDelayRepeatsTheRowsFirstTickCommandsButNotItsNotes) {
  std::vector<Cells> rows(6);
  rows[5] = {{0, Cell(kNote40, kPatternDelay, 2, 10)}, {1, Command(kFineVolumeSlideUp, 1, 20)}};
  LoadCells({rows});
  Start();
  SetSpeed(2);
  // Rows every 2 ticks from tick 2; row 5 at 12, 14 and 16, row 6 at 18.
  RunTicks(18);
  std::vector<StartedRow> fives;
  for (const StartedRow& r : this->rows()) {
    if (r.row == 5) fives.push_back(r);
  }
  ASSERT_EQ(fives.size(), 3u);
  EXPECT_FALSE(fives[0].delay_repeat);
  EXPECT_TRUE(fives[1].delay_repeat);
  EXPECT_TRUE(fives[2].delay_repeat);
  EXPECT_EQ(GetRow(), 6);
  // 20 + 3 = 23. Were the volume column applied again on each repeat, the channel would go back to
  // 20 and end at 21.
  EXPECT_EQ(ch(1).Volume, 23) << "the fine slide ran on each of the three first ticks";
}

TEST_F(Commands, OneParameterMemoryPerChannelWrittenBackIntoParameter) {
  // The second command has parameter 0 and takes the 5 left by a different command on the same
  // channel. A separate memory for each command would not hold that 5.
  LoadCells({{{{0, Cell(kNote40, kPortamentoUp, 5)}}, {{0, Command(kFineVolumeSlideDown, 0)}}}});
  StartToFirstRow();
  RunTicks(6);
  EXPECT_EQ(ch().Parameter, 5);
  EXPECT_EQ(ch().Volume, 64 - 5);
}

TEST_F(Commands, VibratoMovesItsPositionBeforeTheLookup) {
  LoadCells({{{{0, Cell(kNote40, kVibrato, 0x48)}}}});
  StartToFirstRow();
  EXPECT_EQ(ch().VibratoActive, 1);
  EXPECT_EQ(ch().VibratoSpeed, 16);
  RunTicks(1);
  EXPECT_EQ(ch().VibratoPos, 16);
  // Entry 16 is reached after one move from 0, while a lookup before the move would use entry 0.
  // The depth nibble 8 multiplies the entry before the shift by 5.
  const std::int32_t delta = (WaveformTables[kSineWave][16] * 8) >> 5;
  EXPECT_EQ(ch().VibratoFrequency, RateFactorTable[4] / (1712 + delta));
  EXPECT_EQ(ch().Period, 1712u) << "the vibrato offset is not kept";
}

TEST_F(Commands, PassBLeavesOutAnUnchangedFrequencyUnlessVibratoOrArpeggioRanBefore) {
  LoadCells({{{{0, Cell(kNote40)}}, {}, {{0, Command(kVibrato, 0x11)}}, {}, {}}});
  Start();
  SetSpeed(1);
  std::vector<int> writes;
  PortTap tap = TapCard(0x220);
  for (int row = 0; row < 5; ++row) {
    tap.Clear();
    RunTicks(1);
    RunInterrupts(5);
    int n = 0;
    for (const RegisterWrite& w : tap.RegisterWrites()) n += w.voice == 0 && w.reg == kFrequencyControl;
    writes.push_back(n);
  }
  // Row 0 starts the note (the frequency changed), row 1 is quiet, row 2
  // vibrates, row 3 writes once more because the vibrato ran on the row
  // before, row 4 is quiet again.
  EXPECT_EQ(writes, (std::vector<int>{1, 0, 1, 1, 0}));
}

TEST_F(Commands, TonePortamentoSlidesToItsTargetAndStopsThereInBothModes) {
  for (const std::uint8_t linear : {0, 1}) {
    // Row 2 has parameter 0 and keeps the speed of row 1, which gives the slide time to run past
    // its target if nothing stopped it.
    LoadCells({{{{0, Cell(kNote40)}}, {{0, Cell(0x42, kTonePortamento, 0x10)}}, {{0, Command(kTonePortamento, 0)}}}});
    Song.LinearFrequencies = linear;
    StartToFirstRow();
    RunTicks(6);
    EXPECT_EQ(ch().PortaActive, 1);
    EXPECT_EQ(ch().PortaSpeed, 64);
    RunTicks(12);
    EXPECT_EQ(ch().PlaySemitone, 2) << "linear " << int{linear};
    EXPECT_EQ(ch().FineStep, 0);
    if (linear == 0) {
      EXPECT_EQ(ch().Period, ch().PortaTarget);
    }
    EXPECT_EQ(GetChannelNote(0), 2);
    StopPlayback();
  }
}

TEST_F(Commands, ChannelPatternLoopRepeatsItsRows) {
  // Parameter 0 marks row 0 as the start of the loop, and 2 on row 1 sends play back twice, so
  // rows 0 and 1 play three times in all.
  LoadCells({{{{0, Command(kPatternLoop, 0)}}, {{0, Command(kPatternLoop, 2)}}, {}}});
  Start();
  SetSpeed(1);
  RunTicks(8);
  std::vector<int> played;
  for (const StartedRow& r : rows()) played.push_back(r.row);
  EXPECT_EQ(played, (std::vector<int>{0, 1, 0, 1, 0, 1, 2, 3}));
}

TEST_F(Commands, SetFineTuneAndGlobalVolumes) {
  LoadCells({{{{0, Cell(kNote40, kSetFineTune, 0x08)}, {1, Command(kSetGlobalVolume, 80)}},
              {{1, Command(kGlobalVolumeSlide, 0x03)}}}});
  StartToFirstRow();
  EXPECT_EQ(ch().ChannelScale, 34'254'848u / 7894);
  EXPECT_EQ(GetGlobalVolume(), 64);
  RunTicks(6 + 5);  // row 1 and its five later ticks
  // The low nibble 3 lowers the volume on the later ticks but not on the row's first: 64 - 15 =
  // 49.
  EXPECT_EQ(GetGlobalVolume(), 64 - 5 * 3);
}

}  // namespace
}  // namespace prism::player::testing
