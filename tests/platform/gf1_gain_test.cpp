/*
 * Plays a constant sample, lets the card run and reads one late frame, so that the output divided
 * by the sample's level is the gain itself. The pan and volume cases share this measurement and
 * differ only in their parameters. The last test starts several voices itself to check their sum
 * and the clip. Sound made during set-up has to be taken and dropped before the frames that are
 * measured.
 */
#include <cmath>
#include <ostream>
#include <vector>

#include "gf1_test_fixture.h"
#include "support/case_name.h"

namespace prism::testing {
namespace {

constexpr std::uint32_t kLevelAddress = 0x6000;
constexpr std::int8_t kLevel = 127;
constexpr double kFullScale = kLevel * 256.0;

class Gf1Gain : public Gf1Test {
 public:
  // The card's output for a constant sample at the given volume and pan.
  std::pair<double, double> MeasureLevel(std::uint16_t volume, std::uint8_t pan) {
    ResetCard(14);
    // The 64 samples reach past the loop end at 32, so a read just beyond the end still finds the
    // same level.
    PokeSamples8(kLevelAddress, std::vector<std::int8_t>(64, kLevel));
    StartVoice(0, {.start = kLevelAddress, .end = kLevelAddress + 32, .position = kLevelAddress, .frequency = 0x400,
                   .control = platform::kVoiceLoop, .volume = volume, .pan = pan});
    // Drops the frames made so far, so that index 99 below is the last of the 100 that follow.
    TakeOutput();
    AdvanceFrames(100);
    const Output output = TakeOutput();
    return {output.left(99), output.right(99)};
  }
};

struct PanCase {
  std::uint8_t position;
  double left, right;
};

void PrintTo(const PanCase& c, std::ostream* os) { *os << "pan " << int{c.position}; }

class Gf1Pan : public Gf1Gain, public ::testing::WithParamInterface<PanCase> {};

TEST_P(Gf1Pan, GivesTheCardsSquareRootGains) {
  const PanCase& c = GetParam();
  const auto [left, right] = MeasureLevel(0xFFF0, c.position);
  // FFF0h is V12 = FFFh, a gain of (256 + 255) x 2^15 / 2^24 = 511/512; dividing it out leaves the
  // pan gain alone.
  const double unity = kFullScale * 511.0 / 512.0;
  EXPECT_NEAR(left / unity, c.left, 0.001);
  EXPECT_NEAR(right / unity, c.right, 0.001);
  // Constant power across the whole range.
  EXPECT_NEAR((left * left + right * right) / (unity * unity), 1.0, 0.002);
}

// sqrt((15 - p) / 15) and sqrt(p / 15): the centre lies between 7 and 8.
INSTANTIATE_TEST_SUITE_P(Positions, Gf1Pan,
                         ::testing::Values(PanCase{0, 1.000, 0.000}, PanCase{7, 0.730, 0.683},
                                           PanCase{8, 0.683, 0.730}, PanCase{15, 0.000, 1.000}),
                         [](const auto& info) { return prism::testing::CaseName("Pan", info.param.position); });

struct VolumeCase {
  std::uint16_t word;
  double decibels;
};

// The TEST_F cases below use this fixture without a parameter, so they must not call GetParam.
class Gf1Volume : public Gf1Gain, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(Gf1Volume, FollowsThePseudoFloatCurve) {
  const VolumeCase& c = GetParam();
  // Pan 0 keeps the left side at full gain, which leaves the volume alone: F800h has e = 15 and m
  // = 128, so 384/512 = 0.75, or -2.5 dB.
  const double left = MeasureLevel(c.word, 0).first;
  EXPECT_NEAR(20.0 * std::log10(left / kFullScale), c.decibels, 0.1) << std::hex << c.word;
}

// (256 + m) x 2^e / 2^24 of V12 = word >> 4.
INSTANTIATE_TEST_SUITE_P(Words, Gf1Volume,
                         ::testing::Values(VolumeCase{0xFFF0, -0.02}, VolumeCase{0xF800, -2.5}, VolumeCase{0xF000, -6.0},
                                           VolumeCase{0xE000, -12.0}, VolumeCase{0xC000, -24.1},
                                           VolumeCase{0xA000, -36.1}),
                         [](const auto& info) {
                           return prism::testing::CaseName("Word", prism::testing::Hex{info.param.word});
                         });

TEST_F(Gf1Volume, ZeroIsSilence) {
  // Pan 7 gives both sides a share, so two zeros can only come from the volume.
  const auto [left, right] = MeasureLevel(0x0000, 7);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 0);
}

TEST_F(Gf1Volume, VoicesSumAtUnityGainAndClipOnce) {
  ResetCard(14);
  PokeSamples8(kLevelAddress, std::vector<std::int8_t>(64, 40));
  // Three voices of 40 x 256 at -6 dB each (F000h: exactly half) sum to 15,360.
  for (int voice = 0; voice < 3; ++voice) {
    StartVoice(voice, {.start = kLevelAddress, .end = kLevelAddress + 32, .position = kLevelAddress,
                       .control = platform::kVoiceLoop, .volume = 0xF000});
  }
  TakeOutput();
  AdvanceFrames(10);
  EXPECT_EQ(TakeOutput().left(9), 3 * 40 * 256 / 2);
  // Seven at full volume clip to full scale instead of wrapping.
  for (int voice = 3; voice < 7; ++voice) {
    // Voices 0 to 2 still play at half, so the sum is 15,360 + 4 x 10,220 = 56,240, well past
    // 32,767.
    StartVoice(voice, {.start = kLevelAddress, .end = kLevelAddress + 32, .position = kLevelAddress,
                       .control = platform::kVoiceLoop, .volume = 0xFFF0});
  }
  TakeOutput();
  AdvanceFrames(10);
  EXPECT_EQ(TakeOutput().left(9), 32767);
}

}  // namespace
}  // namespace prism::testing
