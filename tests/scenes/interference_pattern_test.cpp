/*
 * Checks the pattern adder pixel by pixel against a direct reference sum, and the phase counter on
 * its own. Hit recomputes the sum for one pixel from the shared wave tables, so the fixture has to
 * fill those before a test calls it. Mark supplies a known, uneven background, which lets the
 * comparison tell an addition from an overwrite.
 */
#include "scenes/interference_pattern.h"

#include <gtest/gtest.h>

#include <memory>

#include "scenes/interference_relief_scene.h"
#include "scenes/wave_tables.h"
#include "support/machine_fixture.h"

namespace prism::scenes {
namespace {

using platform::ChunkyBuffer;
using prism::testing::MachineTest;

// The 32-bit multiply wraps and its top byte is kept, so neighbouring pixels get unlike values and
// a write that lands one pixel off shows up.
std::uint8_t Mark(std::uint32_t index) { return static_cast<std::uint8_t>((index * 2'654'435'761u) >> 24); }

// The eleven-term sum as written, term by term in int.
bool Hit(int x, int y, int p) {
  const WaveTable& a = WaveTables.sine;
  const WaveTable& b = WaveTables.cosine;
  const int s = a[x + y] + a[p] + b[y] + a[x] + b[y + p] + a[p + x] + a[y] + b[p] + b[x + y] + a[y + p] + b[p + x];
  // Bit 7 alone decides, so carries out of the low byte have no effect: a sum of 384 (0x180) is a
  // hit, 256 (0x100) is not.
  return (s & 0x80) != 0;
}

class InterferencePatternTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ComputeWaveTables();
    accumulation_ = std::make_unique<ChunkyBuffer>();
  }
  void TearDown() override {
    accumulation_.reset();
    MachineTest::TearDown();
  }
  std::unique_ptr<ChunkyBuffer> accumulation_;
};

TEST_F(InterferencePatternTest, EveryPixelMatchesTheElevenTermSum) {
  // The swing's ends, its start and a phase in between; 201 reads index 521.
  for (const std::uint16_t p : {3, 5, 77, 200, 201}) {
    for (std::uint16_t i = 0; i < platform::kChunkyBytes; ++i) (*accumulation_)[i] = Mark(i + p);
    AddInterferencePattern(*accumulation_, p);
    int hits = 0;
    for (int y = 0; y < platform::kChunkyHeight; ++y) {
      for (int x = 1; x <= platform::kChunkyWidth; ++x) {
        // x counts from 1 to the width, so the first pixel of a row is computed with x = 1, not 0.
        const auto at = static_cast<std::uint16_t>(y * platform::kChunkyWidth + x - 1);
        const auto expected = static_cast<std::uint8_t>(Mark(at + p) + (Hit(x, y, p) ? kInterferenceHit : 0));
        ASSERT_EQ((*accumulation_)[at], expected) << "x " << x << " y " << y << " p " << p;
        hits += Hit(x, y, p) ? 1 : 0;
      }
    }
    // A pattern, not a blank or a flood.
    EXPECT_GT(hits, 5'000) << "p " << p;
    EXPECT_LT(hits, 59'000) << "p " << p;
  }
}

TEST_F(InterferencePatternTest, HitWrapsAt256AndLeavesTheTailAlone) {
  // On this background a hit of 26 gives 266, which wraps to 10 in a byte.
  for (std::uint16_t i = 0; i < platform::kChunkyBytes; ++i) (*accumulation_)[i] = 240;
  AddInterferencePattern(*accumulation_, 5);
  int hit = -1;
  for (int x = 1; x <= platform::kChunkyWidth && hit < 0; ++x) {
    if (Hit(x, 0, 5)) hit = x;
  }
  ASSERT_GE(hit, 1);
  EXPECT_EQ((*accumulation_)[static_cast<std::uint16_t>(hit - 1)], 10);
  // The counter is 32 bits wide because a 16-bit one would wrap to 0 before reaching the segment's
  // 65,536 bytes.
  for (std::uint32_t i = platform::kChunkyBytes; i < platform::kSegmentBytes; ++i) {
    ASSERT_EQ((*accumulation_)[static_cast<std::uint16_t>(i)], 0);
  }
}

TEST_F(InterferencePatternTest, PhaseSwingsBetween3And201) {
  InterferenceState state;
  std::vector<std::uint16_t> seen = {state.phase};
  // A full swing takes 198 steps, 99 each way, so 400 steps cover two of them.
  for (int frame = 0; frame < 400; ++frame) {
    StepInterferencePhase(state);
    seen.push_back(state.phase);
  }
  EXPECT_EQ(seen[0], 5);
  EXPECT_EQ(seen[1], 7);
  // Up by twos to 201 (frame 98), where the direction turns.
  EXPECT_EQ(seen[98], 201);
  EXPECT_EQ(seen[99], 199);
  // Down to 3 (frame 197), where it turns again.
  EXPECT_EQ(seen[197], 3);
  EXPECT_EQ(seen[198], 5);
  EXPECT_EQ(seen[199], 7);
  for (const std::uint16_t p : seen) {
    EXPECT_GE(p, 3);
    EXPECT_LE(p, 201);
    EXPECT_EQ(p % 2, 1);
  }
}

}  // namespace
}  // namespace prism::scenes
