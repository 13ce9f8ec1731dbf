// The board after the voice sum: the coupling high-pass that blocks the DC
// of stopped voices, the master gain, the clip and the peak limiter.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "gf1_test_fixture.h"
#include "platform/gf1_output_stage.h"
#include "platform/peak_limiter.h"

namespace prism::platform {
namespace {

constexpr double kRate = 617'400.0 / 14;

// Runs interleaved sums through a stage and gives back the samples.
std::vector<std::int16_t> RunStage(Gf1OutputStage& stage, const std::vector<float>& mix) {
  std::vector<std::int16_t> out(mix.size());
  stage.Process(mix.data(), out.data(), static_cast<std::uint32_t>(mix.size() / 2), true);
  return out;
}

std::vector<float> Sine(double hz, double amplitude, std::size_t frames) {
  std::vector<float> mix(2 * frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const auto value = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kRate));
    mix[2 * i] = value;
    mix[2 * i + 1] = -value;
  }
  return mix;
}

TEST(Gf1Coupling, AStepDecaysWithTheCapacitorsTimeConstant) {
  Gf1OutputStage stage;
  stage.SetFrameRate(kRate);
  const std::size_t frames = static_cast<std::size_t>(kRate);  // one second
  const std::vector<std::int16_t> out = RunStage(stage, std::vector<float>(2 * frames, 12'000.0f));
  EXPECT_NEAR(out[0], 12'000, 12) << "a step passes at once";
  const double tau_frames = kRate / (2 * std::numbers::pi * kCouplingCornerHz);
  const auto at_tau = static_cast<std::size_t>(tau_frames);
  EXPECT_NEAR(out[2 * at_tau], 12'000 * std::exp(-1.0), 12'000 * 0.01);
  EXPECT_EQ(out[2 * (frames - 1)], 0) << "no DC is left after a second";
  EXPECT_EQ(out[2 * (frames - 1) + 1], 0);
}

TEST(Gf1Coupling, TheMeanOfEverySecondAfterAHeldSampleStaysBelowAThousandthOfFullScale) {
  // A one-shot's end leaves its last sample held: twice the 0.0127 of full
  // scale measured on a real XM, held for two seconds, then taken away by
  // the next restart for two; every second is checked. Of a full-scale
  // hold, the second after the step's.
  struct Case {
    float level;
    bool steps_checked;
  };
  for (const Case c : {Case{0.0254f * 32'768, true}, Case{32'767.0f, false}}) {
    SCOPED_TRACE(c.level);
    Gf1OutputStage stage;
    stage.SetFrameRate(kRate);
    const auto second = static_cast<std::size_t>(kRate);
    for (int step = 0; step < 4; ++step) {
      const float level = step < 2 ? c.level : 0.0f;
      const std::vector<std::int16_t> out = RunStage(stage, std::vector<float>(2 * second, level));
      double sum = 0;
      for (std::size_t i = 0; i < second; ++i) sum += out[2 * i];
      if (step % 2 == 0 && !c.steps_checked) continue;
      EXPECT_LT(std::fabs(sum / static_cast<double>(second)), 32'768.0 / 1'000) << "second " << step;
    }
  }
}

TEST(Gf1Coupling, TheLowestNotesPassWithinATenthOfADecibel) {
  struct Case {
    double hz;
    double most_loss_db;
  };
  for (const Case c : {Case{41.2, 0.07}, Case{110.0, 0.015}, Case{1'000.0, 0.004}}) {
    SCOPED_TRACE(c.hz);
    Gf1OutputStage stage;
    stage.SetFrameRate(kRate);
    const auto frames = static_cast<std::size_t>(kRate * 2);
    const std::vector<float> in = Sine(c.hz, 20'000, frames);
    const std::vector<std::int16_t> out = RunStage(stage, in);
    // Power over the second second, after the filter has settled.
    double in_power = 0, out_power = 0;
    for (std::size_t i = frames / 2; i < frames; ++i) {
      in_power += static_cast<double>(in[2 * i]) * in[2 * i];
      out_power += static_cast<double>(out[2 * i]) * out[2 * i];
    }
    const double loss_db = -10 * std::log10(out_power / in_power);
    EXPECT_LT(loss_db, c.most_loss_db + 0.001);
  }
}

TEST(Gf1Coupling, OffPassesTheSumAsItIsAndTheMasterGainScalesIt) {
  Gf1OutputStage stage;
  stage.SetFrameRate(kRate);
  stage.SetCoupling(false);
  stage.SetMasterGain(0.5f);
  const std::vector<std::int16_t> out = RunStage(stage, {1'000.0f, -1'001.0f, 70'000.0f, -70'000.0f});
  EXPECT_EQ(out, (std::vector<std::int16_t>{500, -500, 32'767, -32'768})) << "halves round to even, then one clip";
}

class Gf1CardCoupling : public prism::testing::Gf1Test {};

TEST_F(Gf1CardCoupling, TheLineOutputCarriesNoDcOfAStoppedVoice) {
  // Through the ports: a one-shot voice that has ended keeps its last sample
  // at full volume; the line output settles to silence.
  Card().OutputStage().SetCoupling(true);
  ResetCard(14);
  PokeSamples8(0, {64, 64, 64, 64});
  StartVoice(0, {.start = 0, .end = 3, .position = 0});
  AdvanceFrames(static_cast<std::uint64_t>(kRate));
  const Output output = TakeOutput();
  ASSERT_GE(output.size(), 100u);
  EXPECT_GT(output.left(2), 15'000) << "the held sample is heard at first";
  EXPECT_EQ(output.left(output.size() - 1), 0);
}

TEST_F(Gf1CardCoupling, AVoiceLeftOutOfTheSumStillRuns) {
  // Two looping voices, one left out: the output is the other's alone, and
  // the one left out moves on as if heard.
  ResetCard(14);
  PokeSamples8(0, {40, 40, 40, 40, 40, 40, 40, 40, 40});
  PokeSamples8(16, {-20, -20, -20, -20, -20, -20, -20, -20, -20});
  StartVoice(0, {.start = 0, .end = 8, .position = 0, .control = platform::kVoiceLoop});
  StartVoice(1, {.start = 16, .end = 24, .position = 16, .control = platform::kVoiceLoop});
  Card().SetHeardVoices(~2u);
  AdvanceFrames(50);
  const Output output = TakeOutput();
  ASSERT_GE(output.size(), 40u);
  EXPECT_EQ(output.left(30), 40 * 256 * 511 / 512) << "voice 0 alone, at full volume";
  SelectVoice(1);
  const std::uint32_t position = ReadPosition() >> 9;
  EXPECT_GE(position, 16u);
  EXPECT_LT(position, 24u);
  EXPECT_NE(ReadPosition(), 16u << 9) << "the voice left out has moved";
}

TEST(Gf1Clip, EverySampleIsClippedAndRoundedAsOneSampleAloneWouldBe) {
  // Odd counts leave a tail after the samples taken four at a time; the
  // values cover the clip's edges, the rounding of halves and what is not a
  // number.
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  const std::vector<float> values = {0.5f,     1.5f,     2.5f,     -0.5f,     -1.5f,    -0.0f,     32'766.5f,
                                     32'767.f, 32'767.4f, 32'767.6f, 40'000.f, -32'768.f, -32'768.6f, -50'000.f,
                                     kNaN,     -kNaN,    kInf,     -kInf,     123.25f,  -7'777.75f, 1e30f};
  for (const std::size_t frames : {std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{9}, std::size_t{300}}) {
    std::vector<float> mix(2 * frames);
    for (std::size_t i = 0; i < mix.size(); ++i) mix[i] = values[(i * 7) % values.size()];
    Gf1OutputStage stage;
    stage.SetFrameRate(kRate);
    stage.SetCoupling(false);
    const std::vector<std::int16_t> out = RunStage(stage, mix);
    for (std::size_t i = 0; i < mix.size(); ++i) {
      const auto expected = static_cast<std::int16_t>(std::lrint(std::clamp(mix[i], -32768.0f, 32767.0f)));
      ASSERT_EQ(out[i], expected) << "frames " << frames << ", sample " << i << " of " << mix[i];
    }
  }
}

// --- the peak limiter ---

struct LimiterRun {
  std::vector<float> out;  // interleaved, delayed by the look-ahead
};

LimiterRun Limit(const std::vector<float>& in, std::size_t tail = PeakLimiter::kLookAheadFrames) {
  PeakLimiter limiter;
  limiter.SetFrameRate(kRate);
  LimiterRun run;
  std::vector<float> padded = in;
  padded.resize(in.size() + 2 * tail, 0.0f);
  for (std::size_t i = 0; i < padded.size() / 2; ++i) {
    float frame[2] = {padded[2 * i], padded[2 * i + 1]};
    limiter.Process(frame);
    run.out.push_back(frame[0]);
    run.out.push_back(frame[1]);
  }
  run.out.erase(run.out.begin(), run.out.begin() + 2 * PeakLimiter::kLookAheadFrames);
  return run;
}

TEST(PeakLimiter, FramesWithinFullScaleComeOutUnchangedAfterTheLookAhead) {
  const std::vector<float> in = Sine(440, 32'000, 4'000);
  const LimiterRun run = Limit(in);
  for (std::size_t i = 0; i < in.size(); ++i) ASSERT_EQ(run.out[i], in[i]) << i;
}

TEST(PeakLimiter, PeaksAboveFullScaleAreTurnedDownNotFlattened) {
  // A 200 Hz sine at twice full scale for 50 ms, between quiet stretches.
  const std::size_t burst = static_cast<std::size_t>(kRate * 0.05);
  std::vector<float> in = Sine(200, 10'000, 2'000);
  const std::vector<float> loud = Sine(200, 65'534, burst);
  in.insert(in.end(), loud.begin(), loud.end());
  const std::vector<float> after = Sine(200, 10'000, static_cast<std::size_t>(kRate));
  in.insert(in.end(), after.begin(), after.end());
  const LimiterRun run = Limit(in);

  float peak = 0;
  for (const float s : run.out) peak = std::max(peak, std::fabs(s));
  EXPECT_LE(peak, 32'767.0f * 1.000001f) << "nothing reaches the clip";
  EXPECT_GT(peak, 32'000.0f) << "the loudest peak comes close to full scale";

  // The gain between input and output glides: at most 1 / look-ahead of
  // full gain from frame to frame.
  float last_gain = 1.0f;
  for (std::size_t i = 0; i < in.size() / 2; ++i) {
    if (std::fabs(in[2 * i]) < 1'000) continue;
    const float gain = run.out[2 * i] / in[2 * i];
    EXPECT_LT(std::fabs(gain - last_gain), 1.0f / PeakLimiter::kLookAheadFrames + 0.02f) << i;
    last_gain = gain;
  }
  // Half a second after the burst the quiet sine is its own again.
  const std::size_t late = 2'000 + burst + static_cast<std::size_t>(kRate * 0.9);
  EXPECT_NEAR(run.out[2 * late], in[2 * late], 0.5f);
}

TEST(PeakLimiter, EachFrameGetsTheLowestLineOfItsWindowThenTheRelease) {
  // The rule frame by frame, written out plainly: each frame of the window
  // that needs a gain below 1 draws a line down to it over the look-ahead;
  // the gain is the lowest line at the frame given out, or the release
  // towards 1 when that is lower still.
  std::vector<float> in = Sine(250, 30'000, 2'000);
  const std::vector<float> loud = Sine(250, 70'000, 1'500);
  in.insert(in.end(), loud.begin(), loud.end());
  const std::vector<float> quiet = Sine(250, 8'000, 6'000);
  in.insert(in.end(), quiet.begin(), quiet.end());
  in[2 * 2'100] = 90'000.0f;
  in[2 * 5'000 + 1] = -45'000.0f;
  const LimiterRun run = Limit(in, 0);

  constexpr std::uint32_t kAhead = PeakLimiter::kLookAheadFrames;
  const float release = static_cast<float>(1.0 - std::exp(-1.0 / (PeakLimiter::kReleaseSeconds * kRate)));
  std::vector<float> needs;
  float gain = 1.0f;
  std::vector<float> expected;
  for (std::size_t i = 0; i < in.size() / 2; ++i) {
    const float peak = std::max(std::fabs(in[2 * i]), std::fabs(in[2 * i + 1]));
    needs.push_back(peak > PeakLimiter::kFullScale ? PeakLimiter::kFullScale / peak : 1.0f);
    if (i < kAhead) continue;
    const std::size_t out = i - kAhead;
    float limit = 1.0f;
    for (std::uint32_t ahead = 0; ahead <= kAhead; ++ahead) {
      const float need = needs[out + ahead];
      if (need < 1.0f) limit = std::min(limit, need + (1.0f - need) * static_cast<float>(ahead) / kAhead);
    }
    gain = std::min(limit, gain + (1.0f - gain) * release);
    if (gain > 1.0f - 1e-6f) gain = 1.0f;
    expected.push_back(in[2 * out] * gain);
    expected.push_back(in[2 * out + 1] * gain);
  }
  ASSERT_EQ(run.out.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(std::bit_cast<std::uint32_t>(run.out[i]), std::bit_cast<std::uint32_t>(expected[i])) << "sample " << i;
  }
}

TEST(PeakLimiter, BlocksOfAnySizeGiveTheFramesOfOneFrameAtATime) {
  // Quiet stretches, bursts past full scale, the recovery, and odd values,
  // cut into blocks of sizes around the look-ahead and the longest block.
  std::vector<float> in = Sine(300, 20'000, 3'000);
  const std::vector<float> loud = Sine(300, 50'000, 700);
  in.insert(in.end(), loud.begin(), loud.end());
  const std::vector<float> quiet = Sine(300, 5'000, 9'000);
  in.insert(in.end(), quiet.begin(), quiet.end());
  in[2 * 1'000] = std::numeric_limits<float>::quiet_NaN();
  in[2 * 1'500 + 1] = 40'000.0f;
  in[2 * 2'999] = -33'000.0f;
  in.insert(in.end(), loud.begin(), loud.begin() + 200);
  const LimiterRun reference = Limit(in, 0);

  const std::vector<std::uint32_t> sizes = {1, 31, 32, 33, 256, 7, 300, 64, 1'000, 2};
  PeakLimiter limiter;
  limiter.SetFrameRate(kRate);
  std::vector<float> out = in;
  std::size_t frame = 0;
  for (std::size_t n = 0; frame < out.size() / 2; ++n) {
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(sizes[n % sizes.size()], out.size() / 2 - frame));
    limiter.ProcessFrames(out.data() + 2 * frame, count);
    frame += count;
  }
  out.erase(out.begin(), out.begin() + 2 * PeakLimiter::kLookAheadFrames);
  ASSERT_EQ(out.size(), reference.out.size());
  EXPECT_EQ(std::memcmp(out.data(), reference.out.data(), out.size() * sizeof(float)), 0);
  EXPECT_GT(limiter.limited_frames(), 0u);
}

TEST(Gf1OutputStageLimiter, TheStageGivesTheCoupledFramesThroughTheLimiterThenTheClip) {
  // Quiet stretches (where the stage delays the frames itself), bursts past
  // full scale and their recovery, in calls of uneven sizes; the reference
  // is the filter's arithmetic, the limiter frame by frame, then the clip.
  std::vector<float> mix = Sine(300, 20'000, 5'000);
  const std::vector<float> loud = Sine(300, 45'000, 900);
  mix.insert(mix.end(), loud.begin(), loud.end());
  const std::vector<float> quiet = Sine(300, 9'000, 12'000);
  mix.insert(mix.end(), quiet.begin(), quiet.end());
  mix[2 * 9'000 + 1] = 36'000.0f;
  constexpr float kGain = 0.9f;

  const double pole = 1.0 / (1.0 + 2.0 * std::numbers::pi * kCouplingCornerHz / kRate);
  PeakLimiter limiter;
  limiter.SetFrameRate(kRate);
  double last_in[2] = {0, 0}, last_out[2] = {0, 0};
  std::vector<std::int16_t> expected(mix.size());
  for (std::size_t i = 0; i < mix.size() / 2; ++i) {
    float frame[2];
    for (int side = 0; side < 2; ++side) {
      const double in = mix[2 * i + side];
      const double coupled = pole * (last_out[side] + in - last_in[side]);
      last_in[side] = in;
      last_out[side] = coupled;
      frame[side] = static_cast<float>(coupled) * kGain;
    }
    limiter.Process(frame);
    for (int side = 0; side < 2; ++side) {
      expected[2 * i + side] = static_cast<std::int16_t>(std::lrint(std::clamp(frame[side], -32768.0f, 32767.0f)));
    }
  }

  Gf1OutputStage stage;
  stage.SetFrameRate(kRate);
  stage.SetMasterGain(kGain);
  stage.SetLimiter(true);
  std::vector<std::int16_t> out(mix.size());
  const std::vector<std::uint32_t> sizes = {1, 255, 256, 300, 2'048, 17, 33};
  std::size_t frame = 0;
  for (std::size_t n = 0; frame < mix.size() / 2; ++n) {
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(sizes[n % sizes.size()], mix.size() / 2 - frame));
    stage.Process(mix.data() + 2 * frame, out.data() + 2 * frame, count, true);
    frame += count;
  }
  for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], expected[i]) << "sample " << i;
  EXPECT_GT(stage.peak_limiter().limited_frames(), 0u);
  EXPECT_EQ(stage.peak_limiter().limited_frames(), limiter.limited_frames());
}

struct SumsCase {
  const char* name;
  bool limiter;
  bool coupling;
  bool line_out;
  float amplitude;  // past 32,767 the limiter or the clip acts
};

class Gf1OutputStageSums : public ::testing::TestWithParam<SumsCase> {};

TEST_P(Gf1OutputStageSums, TheVoicesSumsApartGiveTheSamplesOfTheirInterleavedTotal) {
  // The card hands the stage its two sums and the held voices still to add;
  // the same frames totalled and interleaved first must come out the same,
  // in calls of every remainder of four.
  const SumsCase c = GetParam();
  constexpr std::size_t kFrames = 7'000;
  std::vector<float> left(kFrames), right(kFrames);
  for (std::size_t i = 0; i < kFrames; ++i) {
    left[i] = c.amplitude * static_cast<float>(std::sin(0.013 * static_cast<double>(i)));
    right[i] = -0.7f * c.amplitude * static_cast<float>(std::sin(0.021 * static_cast<double>(i)));
  }
  left[100] = -0.0f;
  const std::vector<HeldOutput> held = {{311.5f, -2.25f}, {-0.125f, 97.0f}, {1e-3f, 1e-3f}, {-40.0f, 0.0f}};
  std::vector<float> mix(2 * kFrames);
  for (std::size_t i = 0; i < kFrames; ++i) {
    float l = left[i], r = right[i];
    for (const HeldOutput& output : held) {
      l += output.left;
      r += output.right;
    }
    mix[2 * i] = l;
    mix[2 * i + 1] = r;
  }
  Gf1OutputStage apart, together;
  for (Gf1OutputStage* stage : {&apart, &together}) {
    stage->SetFrameRate(kRate);
    stage->SetMasterGain(0.8f);
    stage->SetLimiter(c.limiter);
    stage->SetCoupling(c.coupling);
  }
  std::vector<std::int16_t> from_sums(2 * kFrames), from_mix(2 * kFrames);
  const std::vector<std::uint32_t> sizes = {1, 2, 3, 4, 5, 7, 8, 255, 256, 300, 2'048, 45};
  std::size_t frame = 0;
  for (std::size_t n = 0; frame < kFrames; ++n) {
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(sizes[n % sizes.size()], kFrames - frame));
    apart.Process(VoiceSums{left.data() + frame, right.data() + frame, held.data(),
                            static_cast<std::uint32_t>(held.size())},
                  from_sums.data() + 2 * frame, count, c.line_out);
    together.Process(mix.data() + 2 * frame, from_mix.data() + 2 * frame, count, c.line_out);
    frame += count;
  }
  for (std::size_t i = 0; i < from_sums.size(); ++i) ASSERT_EQ(from_sums[i], from_mix[i]) << "sample " << i;
  EXPECT_EQ(std::bit_cast<std::uint32_t>(apart.peak()), std::bit_cast<std::uint32_t>(together.peak()));
  EXPECT_EQ(apart.peak_limiter().limited_frames(), together.peak_limiter().limited_frames());
}

INSTANTIATE_TEST_SUITE_P(Stages, Gf1OutputStageSums,
                         ::testing::Values(SumsCase{"IdleLimiter", true, true, true, 20'000.0f},
                                           SumsCase{"ActingLimiter", true, true, true, 52'000.0f},
                                           SumsCase{"Clip", false, true, true, 52'000.0f},
                                           SumsCase{"NoCoupling", false, false, true, 9'000.0f},
                                           SumsCase{"LineOutOff", true, true, false, 20'000.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace prism::platform
