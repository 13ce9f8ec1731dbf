// The synthesized instruments: they start and end in silence, loops join
// without a step, melodic samples are tuned to middle C at note C-4 and
// stay band-limited at the highest note the module plays them, and the
// drums decay.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "music/compose.h"
#include "music/instruments.h"
#include "music_s3m_reading.h"

namespace prism::artgen {
namespace {

// Checks the sample bytes that the synthesizer returns, which are unsigned around 128, so all
// measuring here goes through values shifted to put silence at 0. The looped instruments and the
// drums form two parameterized suites that share one parameter type. Each test synthesizes its own
// samples, so no state passes between tests and their order is free. Instrument numbers count from
// 1 while the sample list counts from 0, hence the subtraction at each lookup. Only the bandwidth
// test also composes the module, because the highest note has to come from its pattern cells.
int Signed(std::uint8_t v) { return static_cast<int>(v) - 128; }

// Compares neighbours within [begin, end) only, so the jump from a loop's last sample back to its
// first is not included. Fewer than two samples give 0.
int LargestStep(const std::vector<std::uint8_t>& data, std::size_t begin, std::size_t end) {
  int largest = 0;
  for (std::size_t i = begin + 1; i < end; ++i) largest = std::max(largest, std::abs(Signed(data[i]) - Signed(data[i - 1])));
  return largest;
}

// A plain sum of squares, not divided by the length, so only stretches of about equal length can
// be compared.
double Energy(const std::vector<std::uint8_t>& data, std::size_t begin, std::size_t end) {
  double sum = 0.0;
  for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(Signed(data[i])) * Signed(data[i]);
  return sum;
}

// Power of each DFT bin 0..n/2 of the loop, computed directly.
std::vector<double> LoopSpectrum(const S3mSample& s) {
  std::size_t n = s.loop_end - s.loop_begin;
  std::vector<double> power(n / 2 + 1);
  for (std::size_t k = 0; k <= n / 2; ++k) {
    double re = 0.0;
    double im = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      // Whole turns drop out of the phase, so the remainder keeps the angle below 2 pi and the
      // cosine precise: with n = 100, k = 3 and i = 50, 150 becomes 50, half a turn.
      double angle = 2.0 * M_PI * static_cast<double>(k * i % n) / static_cast<double>(n);
      double v = Signed(s.data[s.loop_begin + i]);
      re += v * std::cos(angle);
      im -= v * std::sin(angle);
    }
    power[k] = re * re + im * im;
  }
  return power;
}

struct Melodic {
  ShowInstrument instrument;
  const char* name;
};

class MelodicInstrument : public ::testing::TestWithParam<Melodic> {};

TEST_P(MelodicInstrument, LoopsSeamlesslyToTheEndOfTheData) {
  std::vector<S3mSample> samples = SynthesizeShowInstruments();
  const S3mSample& s = samples.at(InstrumentNumber(GetParam().instrument) - 1u);
  ASSERT_TRUE(s.looped);
  ASSERT_LT(s.loop_begin, s.loop_end);
  ASSERT_EQ(s.loop_end, s.data.size());
  int inside = LargestStep(s.data, s.loop_begin, s.loop_end);
  int across = std::abs(Signed(s.data[s.loop_begin]) - Signed(s.data[s.loop_end - 1]));
  EXPECT_LE(across, inside) << "the jump from the loop's end back to its start is no larger than any step inside it";
  EXPECT_LE(std::abs(Signed(s.data.front())), 1) << "a note starts from silence";
}

// The loop holds whole cycles of middle C at the sample's C-4 rate: the
// circular autocorrelation of the loop peaks at one period.
TEST_P(MelodicInstrument, NoteC4SoundsAsMiddleC) {
  std::vector<S3mSample> samples = SynthesizeShowInstruments();
  const S3mSample& s = samples.at(InstrumentNumber(GetParam().instrument) - 1u);
  double period = s.c2_speed / kMiddleCHz;
  long whole = std::lround(period);
  EXPECT_NEAR(period, static_cast<double>(whole), 0.01) << "within 0.5 cent of a whole number of samples";
  std::size_t n = s.loop_end - s.loop_begin;
  auto correlation = [&](long lag) {
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      sum += static_cast<double>(Signed(s.data[s.loop_begin + i])) *
             Signed(s.data[s.loop_begin + (i + static_cast<std::size_t>(lag)) % n]);
    }
    return sum;
  };
  double at_period = correlation(whole);
  // The search stays within half a period of the expected lag because lag 0 and two periods would
  // correlate just as well. A period of 64 samples tests lags 32 to 96.
  for (long lag = whole / 2; lag <= whole * 3 / 2; ++lag) {
    if (lag != whole) {
      EXPECT_LT(correlation(lag), at_period) << "lag " << lag;
    }
  }
}

// Played at the highest note the module gives it, nothing of the loop lies
// above 20 kHz, so a 44.1 kHz mix has nothing to fold back.
TEST_P(MelodicInstrument, StaysBelowTwentyKilohertzAtItsHighestNote) {
  testing::ReadModule module = testing::ReadS3m(ComposeShowModule());
  ASSERT_EQ(module.error, "");
  std::uint8_t number = InstrumentNumber(GetParam().instrument);
  int highest = -1;
  for (const testing::ReadPattern& pattern : module.patterns) {
    for (const auto& row : pattern.rows) {
      for (const testing::ReadCell& cell : row) {
        // The note byte holds the octave in its high four bits and the semitone in its low four:
        // 0x42 gives 4 * 12 + 2 = 50. A note counts only if its own cell names the instrument.
        if (cell.HasNote() && cell.instrument == number) highest = std::max(highest, (cell.note >> 4) * 12 + (cell.note & 15));
      }
    }
  }
  ASSERT_GE(highest, 0);
  const S3mSample s = SynthesizeShowInstruments().at(number - 1u);
  // 48 is C-4 (4 * 12 + 0), where the sample plays at its c2_speed; 60, an octave up, doubles the
  // rate.
  double rate = s.c2_speed * std::pow(2.0, (highest - 48) / 12.0);
  std::vector<double> power = LoopSpectrum(s);
  std::size_t n = s.loop_end - s.loop_begin;
  double total = 0.0;
  double above = 0.0;
  // Bin 0 is the loop's constant offset and would inflate the total. Bin k lies at k * rate / n:
  // at 64,000 Hz and n = 64, bin 20 is exactly 20 kHz and not counted, bin 21 is.
  for (std::size_t k = 1; k < power.size(); ++k) {
    total += power[k];
    if (static_cast<double>(k) * rate / static_cast<double>(n) > 20000.0) above += power[k];
  }
  EXPECT_LT(above / total, 1e-4) << "highest note " << highest << " plays the sample at " << rate << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Show, MelodicInstrument,
                         ::testing::Values(Melodic{ShowInstrument::kPluckBass, "PluckBass"},
                                           Melodic{ShowInstrument::kLead, "Lead"}, Melodic{ShowInstrument::kPad, "Pad"}),
                         [](const ::testing::TestParamInfo<Melodic>& info) { return std::string(info.param.name); });

class Drum : public ::testing::TestWithParam<Melodic> {};

TEST_P(Drum, StartsAndEndsInSilenceAndDecays) {
  std::vector<S3mSample> samples = SynthesizeShowInstruments();
  const S3mSample& s = samples.at(InstrumentNumber(GetParam().instrument) - 1u);
  ASSERT_FALSE(s.looped);
  // Also keeps the size() - 8 below from wrapping and gives each quarter at least 100 samples.
  ASSERT_GE(s.data.size(), 400u);
  EXPECT_LE(std::abs(Signed(s.data.front())), 1);
  for (std::size_t i = s.data.size() - 8; i < s.data.size(); ++i) EXPECT_LE(std::abs(Signed(s.data[i])), 2) << i;
  std::size_t quarter = s.data.size() / 4;
  EXPECT_LT(Energy(s.data, 3 * quarter, s.data.size()), 0.02 * Energy(s.data, 0, quarter));
  EXPECT_EQ(s.volume, SampleVolume(GetParam().instrument));
}

INSTANTIATE_TEST_SUITE_P(Show, Drum,
                         ::testing::Values(Melodic{ShowInstrument::kKick, "Kick"}, Melodic{ShowInstrument::kSnare, "Snare"},
                                           Melodic{ShowInstrument::kHat, "Hat"}),
                         [](const ::testing::TestParamInfo<Melodic>& info) { return std::string(info.param.name); });

// Zero crossings per second in a stretch of the kick: its pitch sweeps down.
double CrossingRate(const S3mSample& s, double from_s, double to_s) {
  // The times become sample indices at the C-4 rate and are not checked against the data, so to_s
  // must lie within the sample. Zero counts as positive.
  std::size_t begin = static_cast<std::size_t>(from_s * s.c2_speed);
  std::size_t end = static_cast<std::size_t>(to_s * s.c2_speed);
  int crossings = 0;
  for (std::size_t i = begin + 1; i < end; ++i) {
    if ((Signed(s.data[i - 1]) < 0) != (Signed(s.data[i]) < 0)) ++crossings;
  }
  return crossings / (to_s - from_s);
}

TEST(KickDrum, IsASineSweepingDownToTheLowBass) {
  S3mSample kick = SynthesizeKick();
  // A sine crosses zero twice per cycle, hence the halving. Three crossings in these 18 ms give 83
  // Hz; nine in the later 90 ms give 50 Hz.
  double early = CrossingRate(kick, 0.002, 0.02) / 2.0;
  double late = CrossingRate(kick, 0.06, 0.15) / 2.0;
  EXPECT_GT(early, 75.0);
  EXPECT_GT(late, 40.0);
  EXPECT_LT(late, 60.0);
}

TEST(Instruments, SynthesisIsRepeatable) {
  std::vector<S3mSample> a = SynthesizeShowInstruments();
  std::vector<S3mSample> b = SynthesizeShowInstruments();
  // Three looped instruments and three drums. The loop then compares two separate syntheses byte
  // for byte.
  ASSERT_EQ(a.size(), 6u);
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].data, b[i].data) << i;
}

}  // namespace
}  // namespace prism::artgen
