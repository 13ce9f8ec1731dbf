#include <vector>

#include "gf1_test_fixture.h"

namespace prism::testing {
namespace {

using platform::In8;

class Gf1IrqSource : public Gf1Test {};

TEST_F(Gf1IrqSource, WaveAndRampIrqsReportTheirVoiceOnceEach) {
  ResetCard(14);
  PokeSamples8(0x1000, std::vector<std::int8_t>(100, 1));
  // Voice 4 loops with its wavetable IRQ; voice 9 ramps up with its ramp IRQ.
  StartVoice(4, {.start = 0x1000, .end = 0x1000 + 40, .position = 0x1000,
                 .control = platform::kVoiceLoop | platform::kVoiceIrqEnable});
  SelectVoice(9);
  Write16(platform::kGf1CurrentVolume, 0x4000);
  Write8(platform::kGf1RampRate, 63);
  Write8(platform::kGf1RampStart, 0x40);
  Write8(platform::kGf1RampEnd, 0x48);
  Write8(platform::kGf1RampControl, platform::kRampIrqEnable);
  EXPECT_EQ(In8(Port(platform::kGf1IrqStatus)) & (platform::kStatusWave | platform::kStatusRamp), 0);
  AdvanceFrames(40);
  EXPECT_EQ(In8(Port(platform::kGf1IrqStatus)) & (platform::kStatusWave | platform::kStatusRamp),
            platform::kStatusWave | platform::kStatusRamp);
  // b7 low: wavetable IRQ of voice 4; b6 low: ramp IRQ of voice 9.
  EXPECT_EQ(Read8(platform::kGf1IrqSource), 0x20 | 0x40 | 4);
  EXPECT_EQ(Read8(platform::kGf1IrqSource), 0x20 | 0x80 | 9);
  EXPECT_EQ(Read8(platform::kGf1IrqSource) & 0xE0, 0xE0);
  EXPECT_EQ(In8(Port(platform::kGf1IrqStatus)) & (platform::kStatusWave | platform::kStatusRamp), 0);
  // The looping voice raises it again at its next pass over the end.
  AdvanceFrames(40);
  EXPECT_EQ(Read8(platform::kGf1IrqSource), 0x20 | 0x40 | 4);
}

TEST_F(Gf1IrqSource, StoppedOneShotKeepsRaisingUntilItsIrqIsOff) {
  ResetCard(14);
  StartVoice(2, {.start = 0x1000, .end = 0x1010, .position = 0x1000, .control = platform::kVoiceIrqEnable});
  AdvanceFrames(20);
  EXPECT_EQ(Read8(platform::kGf1IrqSource), 0x20 | 0x40 | 2);
  AdvanceFrames(1);
  EXPECT_EQ(Read8(platform::kGf1IrqSource), 0x20 | 0x40 | 2);
  SelectVoice(2);
  Write8(platform::kGf1VoiceControl, platform::kVoiceStopped);
  AdvanceFrames(1);
  EXPECT_EQ(Read8(platform::kGf1IrqSource) & 0xE0, 0xE0);
}

TEST_F(Gf1IrqSource, MasterIrqBitGatesVoiceIrqsOnly) {
  ResetCard(14, /*run_value=*/0x03);
  StartVoice(1, {.start = 0x1000, .end = 0x1010, .position = 0x1000,
                 .control = platform::kVoiceLoop | platform::kVoiceIrqEnable});
  AdvanceFrames(20);
  EXPECT_EQ(In8(Port(platform::kGf1IrqStatus)) & platform::kStatusWave, 0);
  Write8(platform::kGf1Reset, 0x07);
  EXPECT_NE(In8(Port(platform::kGf1IrqStatus)) & platform::kStatusWave, 0);
}

TEST_F(Gf1IrqSource, ForcedPendingBitFollowsTheWriteRule) {
  ResetCard(14);
  SelectVoice(0);
  Write8(platform::kGf1VoiceControl, 0xA3);
  EXPECT_EQ(Read8(platform::kGf1ReadOffset | platform::kGf1VoiceControl), 0xA3);
  // Writing again without b7 and b5 together clears it; a repeated write changes nothing more.
  Write8(platform::kGf1VoiceControl, 0x83);
  Write8(platform::kGf1VoiceControl, 0x83);
  EXPECT_EQ(Read8(platform::kGf1ReadOffset | platform::kGf1VoiceControl), 0x03);
}

}  // namespace
}  // namespace prism::testing
