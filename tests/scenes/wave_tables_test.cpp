#include <gtest/gtest.h>

#include <cmath>

#include "scenes/wave_tables.h"

namespace prism::scenes {
namespace {

struct WaveEntry {
  std::uint16_t index;
  std::int8_t sine;
  std::int8_t cosine;
};

TEST(WaveTablesTest, EntriesWorkedByHand) {
  ComputeWaveTables();
  // 2i degrees: 0, 30, 90, 180, 270, 360, 520 (= 160), 522 (= 162), the
  // last entry's 2,720 (= 200), 44 and 2.
  const WaveEntry entries[] = {
      {0, 0, 60},    {15, 30, 52},   {45, 60, 0},    {90, 0, -60},  {135, -60, 0}, {180, 0, 60},
      {260, 21, -56}, {261, 19, -57}, {1360, -21, -56}, {22, 42, 43},  {1, 2, 60},
  };
  for (const WaveEntry& e : entries) {
    EXPECT_EQ(WaveTables.sine[e.index], e.sine) << e.index;
    EXPECT_EQ(WaveTables.cosine[e.index], e.cosine) << e.index;
  }
}

// All 1,361 entries of both tables against the formula computed apart, in
// long double with its own halves-away rounding: the interference scene
// reads up to index 520, far past the 254 the wave texture needs.
TEST(WaveTablesTest, AllEntriesOfBothTablesFollowTheFormula) {
  ComputeWaveTables();
  ASSERT_EQ(WaveTables.sine.size(), 1361u);
  for (std::uint16_t i = 0; i < kWaveTableEntries; ++i) {
    const long double radians = 2.0L * i * 3.14159265358979323846L / 180.0L;
    EXPECT_EQ(WaveTables.sine[i], static_cast<std::int8_t>(std::lround(60.0L * std::sin(radians)))) << i;
    EXPECT_EQ(WaveTables.cosine[i], static_cast<std::int8_t>(std::lround(60.0L * std::cos(radians)))) << i;
  }
}

TEST(WaveTablesTest, RecomputingOverwritesEveryEntry) {
  WaveTables.sine.fill(99);
  WaveTables.cosine.fill(-99);
  ComputeWaveTables();
  for (std::uint16_t i = 0; i < kWaveTableEntries; ++i) {
    ASSERT_LE(std::abs(WaveTables.sine[i]), 60) << i;
    ASSERT_LE(std::abs(WaveTables.cosine[i]), 60) << i;
  }
}

}  // namespace
}  // namespace prism::scenes
