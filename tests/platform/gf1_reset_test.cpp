/*
 * Checks when the card makes sound and moves its voices, what a reset clears, and that a register
 * write takes effect at its own point in the output. The gating test sets the reset and mix
 * control registers for each case, starts a looping voice and looks at both the peak of 1,000
 * frames and the voice position. The other two tests share the fixture but take no parameter.
 * Output is dropped after a voice is set up, so the frames counted later begin at a known point.
 */
#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "gf1_test_fixture.h"
#include "support/case_name.h"

namespace prism::testing {
namespace {

// Sound and movement are separate expectations because a muted card can still advance its voices.
struct GateCase {
  const char* name;
  std::uint8_t reset;        // 4Ch
  std::uint8_t mix_control;  // 2x0
  bool sounds;
  bool voices_move;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GateCase.
void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class Gf1Gating : public Gf1Test, public ::testing::WithParamInterface<GateCase> {};

TEST_P(Gf1Gating, SoundOnlyWhileRunningWithTheDacOn) {
  const GateCase& c = GetParam();
  ResetCard(14);
  Write8(platform::kGf1Reset, c.reset);
  platform::Out8(Port(platform::kGf1MixControl), c.mix_control);
  std::vector<std::int8_t> saw;
  // Runs from -96 to 96 over 65 samples, which fills 8000h to 8040h with the end address included.
  for (int i = 0; i < 65; ++i) saw.push_back(static_cast<std::int8_t>(i * 3 - 96));
  PokeSamples8(0x8000, saw);
  StartVoice(0, {.start = 0x8000, .end = 0x8040, .position = 0x8000, .control = platform::kVoiceLoop, .pan = 7});
  TakeOutput();
  AdvanceFrames(1000);
  const Output output = TakeOutput();
  ASSERT_EQ(output.size(), 1000u);
  int peak = 0;
  for (const std::int16_t sample : output.frames) peak = std::max(peak, std::abs(int{sample}));
  if (c.sounds) {
    EXPECT_GT(peak, 10000) << c.name;
  } else {
    EXPECT_EQ(peak, 0) << c.name;
  }
  SelectVoice(0);
  const bool moved = ReadPosition() != (0x8000u << 9);
  EXPECT_EQ(moved, c.voices_move) << c.name;
}

// With mix control at 09h, sound needs bits 0 and 1 of the reset value together: 03h and 07h play,
// while 01h, 02h and 05h do not. Bit 2 changes nothing here.
INSTANTIATE_TEST_SUITE_P(
    Resets, Gf1Gating,
    ::testing::Values(GateCase{"running, DAC and IRQs on", 0x07, 0x09, true, true},
                      GateCase{"running with the DAC on", 0x03, 0x09, true, true},
                      GateCase{"running, DAC off", 0x01, 0x09, false, false},
                      GateCase{"running with IRQs, DAC off", 0x05, 0x09, false, false},
                      GateCase{"held in reset, DAC bit set", 0x02, 0x09, false, false},
                      GateCase{"held in reset", 0x00, 0x09, false, false},
                      // The line output switch mutes the card; the voices go on.
                      GateCase{"running, line output off", 0x07, 0x0B, false, true}),
                         prism::testing::ByCaseName());

TEST_F(Gf1Gating, ResetStopsVoicesAndKeepsMemory) {
  // Twenty voices and a pan of 2 differ from the values expected after the reset, 14 and 7, so a
  // reset that did nothing would fail.
  ResetCard(20);
  Poke(0x12345, 0x5A);
  StartVoice(3, {.start = 0x100, .end = 0x200, .position = 0x100, .control = platform::kVoiceLoop, .pan = 2});
  Write8(platform::kGf1Reset, 0x00);
  EXPECT_EQ(Card().active_voices(), 14);
  SelectVoice(3);
  EXPECT_EQ(Read8(platform::kGf1ReadOffset | platform::kGf1VoiceControl), platform::kVoiceStopped);
  EXPECT_EQ(Read8(platform::kGf1ReadOffset | platform::kGf1RampControl), platform::kRampStopped);
  EXPECT_EQ(Read16(platform::kGf1ReadOffset | platform::kGf1CurrentVolume), 0);
  EXPECT_EQ(Read8(platform::kGf1ReadOffset | platform::kGf1PanPosition), 7);
  EXPECT_EQ(Read8(platform::kGf1Reset), 0);
  EXPECT_EQ(Peek(0x12345), 0x5A);
}

TEST_F(Gf1Gating, WritesTakeEffectAtTheirMachineTime) {
  ResetCard(14);
  // A constant sample makes the output independent of the voice position, leaving the volume as
  // the only thing that changes.
  PokeSamples8(0x9000, std::vector<std::int8_t>(64, 100));
  StartVoice(0, {.start = 0x9000, .end = 0x9020, .position = 0x9000, .control = platform::kVoiceLoop, .volume = 0});
  TakeOutput();
  AdvanceFrames(50);
  // The volume write lands between frame 50 and 51: the card has made the
  // first 50 silent frames before it takes the write.
  SelectVoice(0);
  Write16(platform::kGf1CurrentVolume, 0xFFF0);
  AdvanceFrames(50);
  const Output output = TakeOutput();
  ASSERT_EQ(output.size(), 100u);
  for (std::size_t i = 0; i < 50; ++i) EXPECT_EQ(output.left(i), 0) << i;
  // 100 x 256 x 511 / 512 is 25,550, the sample scaled to 16 bits and then by the volume just
  // written.
  for (std::size_t i = 50; i < 100; ++i) EXPECT_EQ(output.left(i), 100 * 256 * 511 / 512) << i;
}

}  // namespace
}  // namespace prism::testing
