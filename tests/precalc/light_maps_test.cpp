/*
 * Builds two light tables, reads each back and compares every byte with a falloff recomputed from
 * the distance to the table's centre. Each test runs once per number type against the same
 * expected bytes, so both types must agree exactly. The build has to come before the read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "precalc/light_maps.h"
#include "precalc/table_directory.h"
#include "precalc_fixture.h"

namespace prism::precalc {
namespace {

class LightMapsTest : public testing::PrecalcTest, public ::testing::WithParamInterface<NumberType> {};

// The falloff written out once more from the distance, step by step.
std::uint8_t Falloff(double distance, int first_divisor, int divisor, int last_divisor, int cut) {
  const int r = static_cast<int>(std::lround(distance));
  const int a = 255 - r / 4;
  const int b = 255 - r;
  // Each division truncates, so the steps cannot be merged. At the centre of the spot light v goes
  // 169, 112, 74, 73.
  int v = a * b / first_divisor;
  v = v * b / divisor;
  v = v * b / divisor;
  v = v * b / last_divisor;
  return static_cast<std::uint8_t>(v > cut ? v - cut : (cut == 0 ? v : 0));
}

TEST_P(LightMapsTest, SpotLightTable) {
  BuildSpotLight(GetParam());
  const std::vector<std::uint8_t> spot = ReadTable(kSpotLightTable);
  // Two bytes short of 256 * 256, so the last row ends at column 253.
  ASSERT_EQ(spot.size(), 65'534u);
  EXPECT_EQ(spot[128 * 256 + 128], 73);
  EXPECT_EQ(spot[0 * 256 + 128], 3);
  EXPECT_EQ(spot[0], 0);
  EXPECT_EQ(*std::max_element(spot.begin(), spot.end()), 73);
  for (std::uint32_t i = 0; i < spot.size(); ++i) {
    // The casts come before the subtraction because unsigned values left of the centre would wrap.
    const double distance = std::hypot(static_cast<int>(i % 256) - 128, static_cast<int>(i / 256) - 128);
    ASSERT_EQ(spot[i], Falloff(distance, 384, 384, 256, 0)) << i;
  }
}

TEST_P(LightMapsTest, BumpLightTable) {
  BuildBumpLight(GetParam());
  const std::vector<std::uint8_t> bump = ReadTable(kBumpLightTable);
  ASSERT_EQ(bump.size(), 16'384u);
  EXPECT_EQ(bump[64 * 128 + 64], 123);
  EXPECT_EQ(bump[0], 0);
  EXPECT_EQ(*std::max_element(bump.begin(), bump.end()), 123);
  // Cells up to rounded distance 36 stay lit: there v is 130 and leaves 2, while at 37 it is 127
  // and gives 0.
  EXPECT_EQ(std::count_if(bump.begin(), bump.end(), [](std::uint8_t v) { return v != 0; }), 4'197);
  for (std::uint32_t i = 0; i < bump.size(); ++i) {
    const double distance = std::hypot(static_cast<int>(i % 128) - 64, static_cast<int>(i / 128) - 64);
    ASSERT_EQ(bump[i], Falloff(distance, 256, 256, 256, 128)) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(BothNumberTypes, LightMapsTest, ::testing::Values(NumberType::kDouble, NumberType::kReal6),
                         [](const auto& info) { return info.param == NumberType::kReal6 ? "Real6" : "Double"; });

}  // namespace
}  // namespace prism::precalc
