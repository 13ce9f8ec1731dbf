#include <gtest/gtest.h>

#include <cmath>

#include "scenes/scene_sine.h"

namespace prism::scenes {
namespace {

struct SineCase {
  std::int16_t amplitude;
  std::int32_t degrees;
  std::int16_t sine;
};

// The angles where k x sin is an exact tie in degrees. After conversion to
// radians the library's sine misses the half: just below it at 30 and 150
// degrees (toward zero), just beyond it at 210 and 330 (away from zero). These
// are the values the tunnel shows at its 30-degree frames; if a library or
// build ever changed them, this is where it would show.
TEST(SceneSineTest, TiesInDegreesFallAsTheLibraryComputesThem) {
  const SineCase cases[] = {
      {115, 30, 57},   {115, 150, 57}, {115, 210, -58}, {115, 330, -58}, {345, 30, 172},
      {345, 150, 172}, {345, 210, -173}, {345, 330, -173},
  };
  for (const SineCase& c : cases) {
    EXPECT_EQ(SceneSine(c.amplitude, c.degrees), c.sine) << c.amplitude << " x sin " << c.degrees;
  }
}

TEST(SceneSineTest, WholeValuesAndTheirSigns) {
  const SineCase cases[] = {
      {115, 0, 0},   {115, 90, 115}, {115, 180, 0},   {115, 270, -115}, {115, 360, 0},
      {10, 45, 7},   {12, -90, -12}, {345, 720, 0},   {60, 2, 2},       {115, 5, 10},
      {345, 1, 6},   {345, -1, -6},  {10, 60, 9},     {12, 400, 8},
  };
  for (const SineCase& c : cases) {
    EXPECT_EQ(SceneSine(c.amplitude, c.degrees), c.sine) << c.amplitude << " x sin " << c.degrees;
  }
}

TEST(SceneSineTest, CosineOfWholeAngles) {
  const SineCase cases[] = {{60, 0, 60}, {60, 90, 0}, {60, 180, -60}, {60, 120, -30}, {60, 60, 30}, {60, 2, 60}};
  for (const SineCase& c : cases) {
    EXPECT_EQ(SceneCosine(c.amplitude, c.degrees), c.sine) << c.amplitude << " x cos " << c.degrees;
  }
}

// Halves away from zero on both sides, over a sweep compared with the
// formula written out.
TEST(SceneSineTest, MatchesRoundHalfAwayFromZeroOverTheCircle) {
  for (std::int32_t degrees = -720; degrees <= 720; ++degrees) {
    const double value = 345.0 * std::sin(degrees * M_PI / 180.0);
    const double rounded = value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
    ASSERT_EQ(SceneSine(345, degrees), static_cast<std::int16_t>(rounded)) << degrees;
  }
}

}  // namespace
}  // namespace prism::scenes
