#include <ostream>

#include "gf1_test_fixture.h"
#include "support/case_name.h"

namespace prism::testing {
namespace {

using platform::kRampDown;
using platform::kRampStopped;

struct RampCase {
  const char* name;
  std::uint8_t rate;  // b7-6 of 06h
  std::uint8_t increment;
  std::uint8_t start, end;
  bool down;
  int voices;
};

void PrintTo(const RampCase& c, std::ostream* os) { *os << c.name; }

// A full sweep takes |end - start| x 16 x 8^rate / increment frames (the
// increment added once per 8^rate frames, the last step reaching the limit).
std::uint64_t SweepFrames(const RampCase& c) {
  const std::uint64_t steps = std::uint64_t{static_cast<std::uint32_t>(c.end - c.start)} * 16;
  const std::uint64_t updates = (steps + c.increment - 1) / c.increment;
  return updates << (3 * c.rate);
}

class Gf1Ramp : public Gf1Test, public ::testing::WithParamInterface<RampCase> {};

TEST_P(Gf1Ramp, FullSweepLastsAsComputedAndStopsAtItsEnd) {
  const RampCase& c = GetParam();
  ResetCard(c.voices);
  SelectVoice(0);
  const std::uint8_t from = c.down ? c.end : c.start;
  const std::uint8_t to = c.down ? c.start : c.end;
  Write16(platform::kGf1CurrentVolume, static_cast<std::uint16_t>(from << 8));
  Write8(platform::kGf1RampRate, static_cast<std::uint8_t>((c.rate << 6) | c.increment));
  Write8(platform::kGf1RampStart, c.start);
  Write8(platform::kGf1RampEnd, c.end);
  const std::uint64_t first = Card().frame_count();
  Write8(platform::kGf1RampControl, c.down ? kRampDown : 0);

  // Step frame by frame until the ramp reports itself stopped.
  const std::uint64_t expected = SweepFrames(c);
  std::uint64_t frames = 0;
  while ((Read8(platform::kGf1ReadOffset | platform::kGf1RampControl) & kRampStopped) == 0 && frames < 2 * expected + 16) {
    AdvanceFrames(1);
    frames = Card().frame_count() - first;
  }
  // Slower rates update on every 8^rate-th frame of the card's clock, so the
  // first update comes up to 8^rate - 1 frames early.
  const std::uint64_t slack = (std::uint64_t{1} << (3 * c.rate)) - 1;
  EXPECT_LE(frames, expected) << c.name;
  EXPECT_GE(frames + slack, expected) << c.name;
  // In seconds, as gf1.md gives it: |end - start| x 16 x 8^rate / (inc x R(N)).
  const double seconds = static_cast<double>(frames) * c.voices / platform::kGf1FrameDividend;
  const double formula = (c.end - c.start) * 16.0 * (1 << (3 * c.rate)) / (c.increment * (617400.0 / c.voices));
  EXPECT_NEAR(seconds, formula, (slack + 1.0) * c.voices / platform::kGf1FrameDividend) << c.name;

  EXPECT_EQ(Read16(platform::kGf1ReadOffset | platform::kGf1CurrentVolume), to << 8) << c.name;
  AdvanceFrames(200);
  EXPECT_EQ(Read16(platform::kGf1ReadOffset | platform::kGf1CurrentVolume), to << 8) << c.name;
  EXPECT_EQ(Read8(platform::kGf1ReadOffset | platform::kGf1RampControl), (c.down ? kRampDown : 0) | kRampStopped) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, Gf1Ramp,
    ::testing::Values(RampCase{"rate 0, inc 31, 04h up to FCh", 0, 31, 0x04, 0xFC, false, 14},
                      RampCase{"rate 0, inc 31, FCh down to 04h", 0, 31, 0x04, 0xFC, true, 14},
                      RampCase{"rate 0, inc 31, 00h up to FFh", 0, 31, 0x00, 0xFF, false, 14},
                      RampCase{"rate 0, inc 31, FFh down to 00h", 0, 31, 0x00, 0xFF, true, 14},
                      RampCase{"rate 0, inc 31, 32 voices", 0, 31, 0x04, 0xFC, false, 32},
                      RampCase{"rate 1, inc 63, 40h up to F0h", 1, 63, 0x40, 0xF0, false, 14},
                      RampCase{"rate 2, inc 40, F0h down to 80h", 2, 40, 0x80, 0xF0, true, 14}),
    prism::testing::ByCaseName());

TEST_F(Gf1Ramp, StartsFromTheCurrentVolumeAndSnapsWhenPastTheTarget) {
  ResetCard(14);
  SelectVoice(0);
  Write8(platform::kGf1RampRate, 31);
  Write8(platform::kGf1RampStart, 0x40);
  Write8(platform::kGf1RampEnd, 0x80);
  // Already above the end: the first update reaches the limit.
  Write16(platform::kGf1CurrentVolume, 0xC000);
  Write8(platform::kGf1RampControl, 0);
  AdvanceFrames(1);
  EXPECT_EQ(Read16(platform::kGf1ReadOffset | platform::kGf1CurrentVolume), 0x8000);
  EXPECT_EQ(Read8(platform::kGf1ReadOffset | platform::kGf1RampControl) & kRampStopped, kRampStopped);
  // From inside the range it moves by the increment from where it is.
  Write16(platform::kGf1CurrentVolume, 0x6000);
  Write8(platform::kGf1RampControl, 0);
  AdvanceFrames(3);
  EXPECT_EQ(Read16(platform::kGf1ReadOffset | platform::kGf1CurrentVolume), (0x600 + 3 * 31) << 4);
}

TEST_F(Gf1Ramp, BidirectionalLoopTurnsAtBothLimits) {
  ResetCard(14);
  SelectVoice(0);
  Write8(platform::kGf1RampRate, 16);
  Write8(platform::kGf1RampStart, 0x10);
  Write8(platform::kGf1RampEnd, 0x20);
  Write16(platform::kGf1CurrentVolume, 0x1000);
  // 256 V12 steps at 16 a frame: 16 frames each way.
  Write8(platform::kGf1RampControl, platform::kRampLoop | platform::kRampBidirectional);
  AdvanceFrames(16);
  EXPECT_EQ(Read16(platform::kGf1ReadOffset | platform::kGf1CurrentVolume), 0x2000);
  EXPECT_NE(Read8(platform::kGf1ReadOffset | platform::kGf1RampControl) & kRampDown, 0);
  AdvanceFrames(16);
  EXPECT_EQ(Read16(platform::kGf1ReadOffset | platform::kGf1CurrentVolume), 0x1000);
  EXPECT_EQ(Read8(platform::kGf1ReadOffset | platform::kGf1RampControl) & (kRampDown | kRampStopped), 0);
}

}  // namespace
}  // namespace prism::testing
