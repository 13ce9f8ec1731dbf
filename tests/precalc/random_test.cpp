/*
 * Checks the random generator by setting RandSeed directly and watching both the value returned
 * and the seed left behind. RandSeed is global, so the fixture clears it around each test.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "precalc/random.h"
#include "precalc/real6.h"

namespace prism::precalc {
namespace {

class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { RandSeed = 0; }
  void TearDown() override { RandSeed = 0; }
};

TEST_F(RandomTest, FirstStepsFromZero) {
  EXPECT_EQ(RandomInt(350), 0);
  EXPECT_EQ(RandSeed, 1u);
  // The second step gives 1 x 134775813 + 1. Its high word is 2056, and 2056 mod 350 = 306.
  EXPECT_EQ(RandomInt(350), (134'775'814u >> 16) % 350);
  EXPECT_EQ(RandSeed, 134'775'814u);
}

TEST_F(RandomTest, RandomIntOfZeroStillSteps) {
  EXPECT_EQ(RandomInt(0), 0);
  EXPECT_EQ(RandSeed, 1u);
}

TEST_F(RandomTest, TheStepWrapsModulo2To32) {
  RandSeed = 0xFFFFFFFFu;
  StepRandSeed();
  EXPECT_EQ(RandSeed, static_cast<std::uint32_t>(0xFFFFFFFFull * 134'775'813ull + 1));
}

// The seed that steps to s: the multiplier is odd, so it has an inverse
// modulo 2^32 (Newton's iteration doubles the good bits each time).
std::uint32_t SeedBefore(std::uint32_t s) {
  constexpr std::uint32_t kMultiplier = 134'775'813u;
  std::uint32_t inverse = kMultiplier;
  // An odd number is its own inverse modulo 8, so the start has three good bits; the rounds give
  // 6, 12, 24, then more than 32.
  for (int i = 0; i < 5; ++i) inverse *= 2u - kMultiplier * inverse;
  return (s - 1u) * inverse;
}

struct UnitCase {
  std::uint32_t stepped_to;
  double value;
};

TEST_F(RandomTest, RandomUnitIsTheSeedOver2To32Exactly) {
  const UnitCase cases[] = {{0x80000000u, 0.5}, {0, 0.0}, {1, 1.0 / 4294967296.0},
                            {0xFFFFFFFFu, 4294967295.0 / 4294967296.0}, {0x40000000u, 0.25}};
  for (const UnitCase& c : cases) {
    // Starts one step early, because RandomUnit steps the seed before using it.
    RandSeed = SeedBefore(c.stepped_to);
    const Real6 r = RandomUnit();
    EXPECT_EQ(RandSeed, c.stepped_to);
    EXPECT_EQ(r.ToDouble(), c.value) << c.stepped_to;
  }
}

}  // namespace
}  // namespace prism::precalc
