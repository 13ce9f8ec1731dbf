/*
 * Checks the pitch a voice plays at and the rate at which the card makes frames for a given number
 * of active voices. The pitch test loops a 32-sample sine, measures the tone in the left channel
 * and scales it back to samples per second. The rate tests reset the card with a voice count and
 * compare the register, the labelled rate and the frames made in four seconds. In both, output is
 * taken and dropped just before the measured stretch, so the second take holds that stretch alone.
 */
#include <cmath>
#include <vector>

#include "gf1_test_fixture.h"
#include "support/case_name.h"

namespace prism::testing {
namespace {

using platform::kPitInputHz;

constexpr std::uint32_t kSineAddress = 0x1000;
constexpr std::uint32_t kSineLength = 32;

// One period of a sine, with the loop-start sample repeated after the end for
// the interpolation partner.
std::vector<std::int8_t> SinePeriod() {
  std::vector<std::int8_t> samples;
  for (std::uint32_t i = 0; i <= kSineLength; ++i) {
    samples.push_back(static_cast<std::int8_t>(std::lround(100.0 * std::sin(2.0 * M_PI * (i % kSineLength) / kSineLength))));
  }
  return samples;
}

// Frequency of a periodic signal from its first and last rising zero
// crossings, each placed between samples by linear interpolation.
double MeasureFrequency(const std::vector<double>& signal, double rate_hz) {
  double first = -1, last = -1;
  int crossings = 0;
  for (std::size_t i = 1; i < signal.size(); ++i) {
    if (signal[i - 1] < 0 && signal[i] >= 0) {
      // Samples of -3 and 1 give 3/4, a crossing three quarters of the way from the first to the
      // second.
      const double t = (i - 1) + signal[i - 1] / (signal[i - 1] - signal[i]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  // One period needs two crossings, so silence or a constant signal measures as 0 Hz.
  if (crossings < 2) return 0;
  return (crossings - 1) / (last - first) * rate_hz;
}

class Gf1Pitch : public Gf1Test {};

TEST_F(Gf1Pitch, Fc194With14VoicesPlaysAt8363Hz) {
  ResetCard(14);
  PokeSamples8(kSineAddress, SinePeriod());
  StartVoice(0, {.start = kSineAddress, .end = kSineAddress + kSineLength, .position = kSineAddress,
                 .frequency = 194, .control = platform::kVoiceLoop});
  TakeOutput();
  AdvanceFrames(2 * 44100);
  const Output output = TakeOutput();
  ASSERT_EQ(output.rate_hz, 44100u);
  std::vector<double> left;
  for (std::size_t i = 0; i < output.size(); ++i) left.push_back(output.left(i));
  const double tone_hz = MeasureFrequency(left, output.rate_hz);
  // Each pass of the loop is one sine period of 32 samples: a tone near 261.1 Hz means about 8,355
  // samples a second.
  const double playback_hz = tone_hz * kSineLength;
  EXPECT_NEAR(playback_hz / 8363.0, 1.0, 0.002) << playback_hz;
  // FC / 2 per frame in 1/512 sample: 97 / 512 x 44,100 Hz.
  EXPECT_NEAR(playback_hz, 97.0 / 512.0 * 44100.0, 0.5);
}

struct RateCase {
  int voices;
  std::uint32_t rate_hz;
  std::uint64_t frames_in_4_seconds;
};

class Gf1OutputRate : public Gf1Test, public ::testing::WithParamInterface<RateCase> {};

TEST_P(Gf1OutputRate, FollowsTheActiveVoices) {
  const RateCase& c = GetParam();
  ResetCard(c.voices);
  EXPECT_EQ(Card().active_voices(), c.voices);
  EXPECT_EQ(Read8(platform::kGf1ReadOffset | platform::kGf1ActiveVoices), 0xC0 | (c.voices - 1));
  platform::Machine& machine = platform::TheMachine();
  TakeOutput();
  // Four seconds make the frame count whole even for 32 voices: 4 x 19,293.75 = 77,175.
  machine.AdvanceTo(machine.Now() + 4 * kPitInputHz);
  const Output output = TakeOutput();
  EXPECT_EQ(output.rate_hz, c.rate_hz);
  EXPECT_EQ(output.size(), c.frames_in_4_seconds);
}

// 617,400 / N frames a second: 44,100, 30,870 and 19,293.75 (labelled 19,294).
INSTANTIATE_TEST_SUITE_P(Voices, Gf1OutputRate,
                         ::testing::Values(RateCase{14, 44100, 176400}, RateCase{20, 30870, 123480},
                                           RateCase{32, 19294, 77175}),
                         [](const auto& info) { return prism::testing::CaseName(info.param.voices, "Voices"); });

// TEST_F runs this once without a parameter, so it must not call GetParam().
TEST_F(Gf1OutputRate, FewerThan14VoicesRunAs14) {
  ResetCard(1);
  EXPECT_EQ(Card().active_voices(), 14);
  EXPECT_EQ(Card().output_rate_hz(), 44100u);
}

}  // namespace
}  // namespace prism::testing
