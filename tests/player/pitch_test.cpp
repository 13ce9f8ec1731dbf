// The pitch model: the tables, note periods and frequency words, the note
// of a period, relative notes, and slides in both frequency modes.
#include <gtest/gtest.h>

#include <cmath>

#include "player/card_access.h"
#include "player/note_pitch.h"
#include "player/pitch_tables.h"
#include "player/player_state.h"
#include "player/song_header.h"
#include "player/voice_tick.h"
#include "playback_fixture.h"

namespace prism::player::testing {
namespace {

// One octave spans 768 entries, 64 to a semitone, each 2^(-1/768) of the one before it. Entry 64
// is 1,712 x 2^(-1/12) = 1,616, one semitone up, and entry 768 is exactly half of entry 0.
TEST(PitchTables, PeriodTableEntriesAndFormula) {
  EXPECT_EQ(PeriodTable[0], 1712);
  EXPECT_EQ(PeriodTable[64], 1616);
  EXPECT_EQ(PeriodTable[384], 1211);
  EXPECT_EQ(PeriodTable[767], 857);
  EXPECT_EQ(PeriodTable[768], 856);
  for (std::size_t i = 0; i < PeriodTable.size(); ++i) {
    EXPECT_EQ(PeriodTable[i], std::lround(1712.0 * std::pow(2.0, -static_cast<double>(i) / 768.0))) << i;
  }
}

// The table is indexed by period, and a semitone owns the periods from its own value up to just
// under the next lower note's. So 428 x 4 = 1,712 still reads as 0, and 1,711 already reads as 1.
// Semitone 11 has no lower boundary: it runs down to index 0, which is why the list ends at
// semitone 10.
TEST(PitchTables, SemitoneTableBoundariesAreFourTimesTheModPeriods) {
  const std::uint16_t mod_periods[] = {428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240};
  for (std::uint8_t s = 0; s < 11; ++s) {
    const std::uint16_t floor = static_cast<std::uint16_t>(mod_periods[s] * 4);
    EXPECT_EQ(SemitoneTable[floor], s);
    EXPECT_EQ(SemitoneTable[floor - 1], s + 1) << "just below semitone " << int{s};
  }
  EXPECT_EQ(SemitoneTable[1813], 0);
  EXPECT_EQ(SemitoneTable[0], 11);
}

// A cycle is 256 points with a peak of 256. Point 32 of the sine is 256 x sin 45 degrees = 181,
// and the ramp down loses 2 a point, so its last value is 256 - 2 x 255 = -254.
TEST(PitchTables, Waveforms) {
  const auto& sine = WaveformTables[kSineWave];
  EXPECT_EQ(sine[0], 0);
  EXPECT_EQ(sine[64], 256);
  EXPECT_EQ(sine[192], -256);
  EXPECT_EQ(sine[32], 181);
  EXPECT_EQ(WaveformTables[kRampDownWave][0], 256);
  EXPECT_EQ(WaveformTables[kRampDownWave][255], -254);
  EXPECT_EQ(WaveformTables[kSquareWave][127], 256);
  EXPECT_EQ(WaveformTables[kSquareWave][128], -256);
  EXPECT_EQ(WaveformTables[kRampUpWave][0], -256);
  for (const std::int16_t v : WaveformTables[kRandomWave]) {
    EXPECT_GE(v, -256);
    EXPECT_LE(v, 255);
  }
  // Numbers above 3 fold onto 0..3; auto-vibrato types map on their own.
  EXPECT_EQ(CommandWaveform(5), WaveformTables[kRampDownWave].data());
  EXPECT_EQ(CommandWaveform(3), WaveformTables[kRandomWave].data());
  EXPECT_EQ(AutoVibratoWaveform(1), WaveformTables[kSquareWave].data());
  EXPECT_EQ(AutoVibratoWaveform(2), WaveformTables[kRampUpWave].data());
  EXPECT_EQ(AutoVibratoWaveform(3), WaveformTables[kRampDownWave].data());
  EXPECT_EQ(AutoVibratoWaveform(6), WaveformTables[kRampUpWave].data());
}

class Pitch : public PlaybackTest {
 protected:
  // Clearing the header drops period limits and the linear mode set by an earlier test. RateFactor
  // has to be set by hand because these tests never start playback.
  void SetUp() override {
    PlaybackTest::SetUp();
    Song = SongHeader{};
    Player.RateFactor = RateFactorTable[4];
  }
  ChannelState& ch() { return Channels[0]; }
  // The relative note is a packed byte: the low nibble adds semitones and the high nibble is a
  // signed octave. The cast to a signed type before the shift keeps the sign, so 0xFB becomes +11
  // semitones and -1 octave, a net step of one semitone down.
  void SetNote(std::uint8_t semitone, std::uint8_t octave, std::uint8_t relative = 0) {
    ch() = ChannelState{};
    ch().ChannelScale = kNeutralChannelScale;
    ch().NoteSemitone = semitone;
    ch().NoteOctave = octave;
    ch().RelSemitone = relative & 0x0F;
    ch().RelOctave = static_cast<std::int8_t>(static_cast<std::int8_t>(relative) >> 4);
  }
};

struct NoteCase {
  std::uint16_t channels;
  std::uint8_t semitone;
  std::uint8_t octave;
  std::uint32_t period;
  std::uint16_t frequency;
};

TEST_F(Pitch, NoteC4OfAn8363HzSample) {
  const NoteCase cases[] = {
      {4, 0, 4, 1712, 194},
      {14, 0, 4, 1712, 194},
      {32, 0, 4, 1712, 443},
      {20, 0, 4, 1712, 277},   // 474,580 div 1,712
      {4, 0, 5, 856, 388},
      {4, 9, 4, 1017, 326},    // PeriodTable[576] = 1,018 x 4096 / 256 / 16
  };
  for (const NoteCase& c : cases) {
    Player.RateFactor = RateFactorTable[c.channels];
    SetNote(c.semitone, c.octave);
    NotePitchSetup(ch());
    // Octave 0 has the full period and each octave above halves it: 4,096 x 1,712 / 256 = 27,392,
    // and shifted right by 4 that is 1,712 for octave 4.
    const std::uint32_t expected =
        static_cast<std::uint32_t>(std::uint64_t{4096} * PeriodTable[c.semitone * 64u] / 256) >> c.octave;
    EXPECT_EQ(ch().Period, expected);
    if (c.semitone == 0) {
      EXPECT_EQ(ch().Period, c.period);
    }
    EXPECT_EQ(ch().Frequency, RateFactorTable[c.channels] / expected);
    if (c.semitone == 0) {
      EXPECT_EQ(ch().Frequency, c.frequency);
    }
    // Setup also moves the portamento target onto the new note, so target and period start out
    // equal.
    EXPECT_EQ(ch().PortaTarget, ch().Period);
  }
}

TEST_F(Pitch, RelativeNoteFBhPlaysSemitone11OfTheOctaveBelow) {
  SetNote(0, 4, 0xFB);
  NotePitchSetup(ch());
  EXPECT_EQ(ch().PlaySemitone, 11);
  EXPECT_EQ(ch().PlayOctave, 3);
  // Entry 704 is 907, so the period is 16 x 907 >> 3 = 1,814, one semitone below the 1,712 of the
  // unshifted note.
  EXPECT_EQ(ch().Period, (std::uint32_t{4096} * PeriodTable[11 * 64] / 256) >> 3);
}

TEST_F(Pitch, PeriodsAreLimitedAndTheNoteFollows) {
  Song.MinPeriod = 453;
  Song.MaxPeriod = 3424;
  SetNote(0, 8);  // period 107
  NotePitchSetup(ch());
  EXPECT_EQ(ch().Period, 453u);
  // Periods 428..453 of octave 6 read as its C (the semitone table's
  // boundaries are the lower periods).
  EXPECT_EQ(ch().NoteOctave, 6);
  EXPECT_EQ(ch().NoteSemitone, 0);
  // 3,424 is 27,392 >> 3, which is why the limited note reads back as semitone 0 of octave 3.
  SetNote(0, 1);  // period 13,696
  NotePitchSetup(ch());
  EXPECT_EQ(ch().Period, 3424u);
  EXPECT_EQ(ch().NoteOctave, 3);
  EXPECT_EQ(ch().NoteSemitone, 0);
}

TEST_F(Pitch, PeriodToNoteBelowOctaveZeroGivesOctaveZeroSemitoneZero) {
  SetNote(0, 0);
  ch().ChannelScale = 1;  // a tiny scale: the normalised period is huge
  // 27,392 is the period of semitone 0 in octave 0 at the usual scale, so with a scale of 1 it
  // lies far below the lowest note and has to be held at octave 0.
  ch().Period = 27'392;
  PeriodToNote(ch());
  EXPECT_EQ(ch().PlayOctave, 0);
  EXPECT_EQ(ch().PlaySemitone, 0);
  EXPECT_EQ(ch().NoteOctave, 0);
  ch().ChannelScale = 0;  // never divided by
  PeriodToNote(ch());
  EXPECT_EQ(ch().PlayOctave, 0);
}

// The frequency word has 16 bits. With 32 channels the factor is at least 443 x 1,712 = 758,416,
// so a period of 1 would overflow it and gives the top value instead, as does a period of 0.
TEST_F(Pitch, FrequencyWordSaturatesAndNeverDividesByZero) {
  Player.RateFactor = RateFactorTable[32];
  EXPECT_EQ(FrequencyWord(0), 0xFFFF);
  EXPECT_EQ(FrequencyWord(1), 0xFFFF);
  EXPECT_EQ(FrequencyWord(1712), 443);
  EXPECT_GE(PeriodOfNote(1, 0, 0, 9), 1u);
}

TEST_F(Pitch, PortamentoUpInPeriodModeLowersThePeriodBy32PerTick) {
  SetNote(0, 4);
  NotePitchSetup(ch());
  ch().PeriodDelta = -8 * 4;
  VoiceTick(0);
  EXPECT_EQ(ch().Period, 1712u - 32);
  EXPECT_EQ(ch().Frequency, RateFactorTable[4] / (1712 - 32));
}

// In linear mode the delta counts 64ths of a semitone, and a negative delta raises the pitch. The
// first 32 steps land on PeriodTable[32]; the next 32 complete 64, which carries into the semitone
// and leaves FineStep at 0. PeriodDelta is set once, since VoiceTick leaves it in place for the
// second call.
TEST_F(Pitch, PortamentoUpInLinearModeRaisesTheNoteByHalfASemitone) {
  Song.LinearFrequencies = 1;
  SetNote(0, 4);
  NotePitchSetup(ch());
  ch().PeriodDelta = -8 * 4;
  VoiceTick(0);
  EXPECT_EQ(ch().FineStep, 32);
  EXPECT_EQ(ch().PlaySemitone, 0);
  EXPECT_EQ(ch().Period, std::uint32_t{4096} * PeriodTable[32] / 256 >> 4);
  VoiceTick(0);
  EXPECT_EQ(ch().FineStep, 0);
  EXPECT_EQ(ch().PlaySemitone, 1);
  EXPECT_EQ(ch().NoteSemitone, 1);
}

// A delta of 1,020 is almost 16 semitones, so the first tick already passes the top. The position
// is held at octave 9, semitone 11, step 63, where the period is 16 x 857 >> 9 = 26.
TEST_F(Pitch, LinearSlidesStopAtOctave9AndTheMinimumPeriod) {
  Song.LinearFrequencies = 1;
  Song.MinPeriod = 4;
  SetNote(0, 9);
  NotePitchSetup(ch());
  for (int i = 0; i < 100; ++i) {
    ch().PeriodDelta = -255 * 4;
    VoiceTick(0);
  }
  EXPECT_EQ(ch().PlayOctave, 9);
  EXPECT_EQ(ch().PlaySemitone, 11);
  EXPECT_EQ(ch().FineStep, 63);
  EXPECT_GE(ch().Period, 4u);
  EXPECT_GT(ch().Frequency, 0);
  // And downward to position 0, never below.
  for (int i = 0; i < 200; ++i) {
    ch().PeriodDelta = 255 * 4;
    VoiceTick(0);
  }
  EXPECT_EQ(ch().PlayOctave, 0);
  EXPECT_EQ(ch().PlaySemitone, 0);
  EXPECT_EQ(ch().FineStep, 0);
}

// The note's own period, 27,392 >> 6 = 428, is already under the minimum, so setup raises it to
// 453. Each further slide would reach 253 and is brought back to 453.
TEST_F(Pitch, PeriodSlidPastTheMinimumStaysThereAndReportsItsNote) {
  Song.MinPeriod = 453;
  Song.MaxPeriod = 3424;
  SetNote(0, 6);
  NotePitchSetup(ch());
  for (int i = 0; i < 10; ++i) {
    ch().PeriodDelta = -200;
    VoiceTick(0);
  }
  EXPECT_EQ(ch().Period, 453u);
  EXPECT_EQ(GetChannelNote(0), 0);
  EXPECT_EQ(GetChannelOctave(0), 6);
}

TEST_F(Pitch, AddingSemitonesPastOctave9StopsAtSemitone11OfOctave10) {
  EXPECT_EQ(AddSemitones({0, 4}, 7).semitone, 7);
  EXPECT_EQ(AddSemitones({10, 4}, 4).octave, 5);
  EXPECT_EQ(AddSemitones({10, 4}, 4).semitone, 2);
  // 10 + 15 is 25 semitones, which would carry to semitone 1 of octave 11, so the result is held
  // at the highest note allowed.
  const Note top = AddSemitones({10, 9}, 15);
  EXPECT_EQ(top.semitone, 11);
  EXPECT_EQ(top.octave, 10);
}

}  // namespace
}  // namespace prism::player::testing
