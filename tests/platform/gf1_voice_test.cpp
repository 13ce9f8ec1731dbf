#include <ostream>
#include <vector>

#include "gf1_test_fixture.h"
#include "platform/gf1_voice.h"
#include "support/case_name.h"

namespace prism::testing {
namespace {

using platform::kVoiceBackward;
using platform::kVoiceBidirectional;
using platform::kVoiceLoop;
using platform::kVoiceStopped;
using platform::kVoice16Bit;

constexpr std::uint32_t kRampAddress = 0x2000;

// Every byte different within 200 samples, so that the output repeats only
// when the voice's path through memory repeats.
std::vector<std::int8_t> DistinctSamples(std::size_t count) {
  std::vector<std::int8_t> samples;
  for (std::size_t i = 0; i < count; ++i) samples.push_back(static_cast<std::int8_t>(i - 100));
  return samples;
}

// The smallest p for which the left channel repeats after p frames over the
// whole window.
std::size_t SmallestPeriod(const Gf1Test::Output& output, std::size_t skip, std::size_t window) {
  for (std::size_t period = 1; skip + window + period <= output.size(); ++period) {
    bool repeats = true;
    for (std::size_t i = skip; i < skip + window && repeats; ++i) repeats = output.left(i) == output.left(i + period);
    if (repeats) return period;
  }
  return 0;
}

struct LoopCase {
  const char* name;
  std::uint8_t control;
  std::uint16_t frequency;
  std::uint32_t length;
  std::size_t period_frames;
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class Gf1LoopPeriod : public Gf1Test, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(Gf1LoopPeriod, RepeatsEveryLoopLengthOverStep) {
  const LoopCase& c = GetParam();
  ResetCard(14);
  PokeSamples8(kRampAddress, DistinctSamples(200));
  StartVoice(0, {.start = kRampAddress, .end = kRampAddress + c.length, .position = kRampAddress,
                 .frequency = c.frequency, .control = c.control});
  TakeOutput();
  AdvanceFrames(4000);
  const Output output = TakeOutput();
  EXPECT_EQ(SmallestPeriod(output, 100, 1500), c.period_frames) << c.name;
}

// Periods in frames: loop length x 1024 / FC for a forward loop, twice that
// for a bidirectional one. The 1.5-sample step over 64 samples only comes
// round after three loops, and only because each overshoot is carried on.
INSTANTIATE_TEST_SUITE_P(
    Loops, Gf1LoopPeriod,
    ::testing::Values(LoopCase{"forward, 1 sample a frame", kVoiceLoop, 0x400, 64, 64},
                      LoopCase{"forward, half a sample", kVoiceLoop, 0x200, 64, 128},
                      LoopCase{"forward, 1.5 samples, 63 long", kVoiceLoop, 0x600, 63, 42},
                      LoopCase{"forward, 1.5 samples, 64 long", kVoiceLoop, 0x600, 64, 128},
                      LoopCase{"bidirectional, 1 sample a frame", kVoiceLoop | kVoiceBidirectional, 0x400, 64, 128},
                      LoopCase{"bidirectional, 2 samples", kVoiceLoop | kVoiceBidirectional, 0x800, 64, 64},
                      LoopCase{"bidirectional, 1.5 samples, 63 long", kVoiceLoop | kVoiceBidirectional, 0x600, 63, 84}),
    prism::testing::ByCaseName());

struct StopCase {
  const char* name;
  std::uint8_t control;
  std::uint16_t frequency;
  std::uint32_t frames_to_boundary;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class Gf1OneShot : public Gf1Test, public ::testing::WithParamInterface<StopCase> {};

TEST_P(Gf1OneShot, StopsAtItsBoundaryWithBit0Set) {
  const StopCase& c = GetParam();
  constexpr std::uint32_t kStart = 0x3000, kEnd = 0x3000 + 100;
  const bool backward = (c.control & kVoiceBackward) != 0;
  const bool wide = (c.control & kVoice16Bit) != 0;
  ResetCard(14);
  if (wide) {
    PokeSamples16(platform::WideSampleByteAddress(kStart), std::vector<std::int16_t>(110, 12000));
  } else {
    PokeSamples8(kStart, std::vector<std::int8_t>(110, 50));
  }
  StartVoice(0, {.start = kStart, .end = kEnd, .position = backward ? kEnd : kStart, .frequency = c.frequency,
                 .control = c.control});
  AdvanceFrames(c.frames_to_boundary - 1);
  SelectVoice(0);
  EXPECT_EQ(Read8(platform::kGf1ReadOffset | platform::kGf1VoiceControl) & kVoiceStopped, 0) << c.name;
  AdvanceFrames(1);
  EXPECT_EQ(Read8(platform::kGf1ReadOffset | platform::kGf1VoiceControl) & kVoiceStopped, kVoiceStopped) << c.name;
  const std::uint32_t boundary = (backward ? kStart : kEnd) << 9;
  EXPECT_EQ(ReadPosition(), boundary) << c.name;
  // It stays there.
  AdvanceFrames(500);
  EXPECT_EQ(ReadPosition(), boundary) << c.name;
  // Direction and mode bits read back as written.
  EXPECT_EQ(Read8(platform::kGf1ReadOffset | platform::kGf1VoiceControl), c.control | kVoiceStopped) << c.name;
}

INSTANTIATE_TEST_SUITE_P(OneShots, Gf1OneShot,
                         ::testing::Values(StopCase{"forward", 0, 0x400, 100},
                                           StopCase{"forward, 16-bit", kVoice16Bit, 0x400, 100},
                                           StopCase{"backward", kVoiceBackward, 0x400, 100},
                                           StopCase{"forward, 2.5 samples", 0, 0xA00, 40},
                                           StopCase{"backward, 3 samples", kVoiceBackward, 0xC00, 34}),
                         prism::testing::ByCaseName());

TEST_F(Gf1OneShot, StoppedVoiceHoldsItsLastSample) {
  ResetCard(14);
  std::vector<std::int8_t> samples = DistinctSamples(40);
  PokeSamples8(0x4000, samples);
  StartVoice(0, {.start = 0x4000, .end = 0x4000 + 30, .position = 0x4000, .frequency = 0x400});
  AdvanceFrames(40);
  TakeOutput();
  AdvanceFrames(100);
  const Output output = TakeOutput();
  ASSERT_EQ(output.size(), 100u);
  // The card keeps sounding the sample at the address (here the one at the
  // end), scaled by the volume; software silences voices by volume.
  for (std::size_t i = 0; i < output.size(); ++i) EXPECT_EQ(output.left(i), output.left(0));
  EXPECT_NEAR(output.left(0), samples[30] * 256 * 511 / 512, 1);
}

struct WideCase {
  std::uint32_t byte_address;
  std::uint32_t translated;
};

class Gf1WideSamples : public Gf1Test, public ::testing::WithParamInterface<WideCase> {};

TEST_P(Gf1WideSamples, PlayThroughTranslatedAddresses) {
  const WideCase& c = GetParam();
  ASSERT_EQ(platform::TranslateForWideSamples(c.byte_address), c.translated);
  std::vector<std::int16_t> samples;
  for (int i = 0; i < 64; ++i) samples.push_back(static_cast<std::int16_t>(i * 997 - 31000));
  ResetCard(14);
  PokeSamples16(c.byte_address, samples);
  StartVoice(0, {.start = c.translated, .end = c.translated + 63, .position = c.translated, .frequency = 0x400,
                 .control = kVoice16Bit});
  TakeOutput();
  AdvanceFrames(63);
  const Output output = TakeOutput();
  ASSERT_EQ(output.size(), 63u);
  for (std::size_t i = 0; i < output.size(); ++i) {
    // Full volume is 511/512 of full scale.
    EXPECT_NEAR(output.left(i), samples[i] * 511.0 / 512.0, 1.0) << std::hex << c.byte_address << " sample " << i;
    EXPECT_EQ(output.right(i), 0);
  }
}

// The bank is kept and the offset inside it halved: 41000h is word address
// 40800h, and the upper half of a bank maps below 20000h of it.
INSTANTIATE_TEST_SUITE_P(Addresses, Gf1WideSamples,
                         ::testing::Values(WideCase{0x00100, 0x00080}, WideCase{0x41000, 0x40800},
                                           WideCase{0xE0000, 0xD0000}, WideCase{0xBFF00, 0x9FF80}),
                         [](const auto& info) {
                           return prism::testing::CaseName("Byte", prism::testing::Hex{info.param.byte_address});
                         });

TEST_F(Gf1WideSamples, InterpolateHalfwayAtHalfStep) {
  ResetCard(14);
  PokeSamples8(0x5000, {0, 100, -100, 40});
  StartVoice(0, {.start = 0x5000, .end = 0x5003, .position = 0x5000, .frequency = 0x200});
  TakeOutput();
  AdvanceFrames(6);
  const Output output = TakeOutput();
  // 0, between 0 and 100, 100, between 100 and -100, -100, between -100 and 40.
  const double expected[] = {0, 50, 100, 0, -100, -30};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(output.left(i), expected[i] * 256 * 511 / 512, 1.0) << i;
}

}  // namespace
}  // namespace prism::testing
