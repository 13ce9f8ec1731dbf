/*
 * Checks whole-degree sine and cosine tables scaled by 1000 against spot values, an independent
 * computation and a second, stored pair of tables, then the reduction of an angle to a table's
 * range. The fixture rebuilds the computed tables before each test that reads them, so those tests
 * can run in any order.
 */
#include "geometry/trig_tables.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/vertex_transform.h"

namespace prism::geometry {
namespace {

class TrigTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildTrigTables(); }
};

struct TableEntry {
  std::uint16_t degrees;
  std::int16_t sine, cosine;
};

TEST_F(TrigTablesTest, HoldsTheExactValuesAtTheRightAnglesAndThirds) {
  const TableEntry entries[] = {
      {0, 0, 1000},     {30, 500, 866},    {60, 866, 500},  {90, 1000, 0},
      {120, 866, -500}, {180, 0, -1000},   {270, -1000, 0}, {360, 0, 1000},
  };
  for (const auto& e : entries) {
    SCOPED_TRACE(e.degrees);
    EXPECT_EQ(SinTable[e.degrees], e.sine);
    EXPECT_EQ(CosTable[e.degrees], e.cosine);
  }
}

// An independent computation in long double, with the angle reduced to the
// first quadrant first, and once more with the six-byte real's value of pi:
// every entry must come out the same, and none may lie near a rounding
// boundary, or the two precisions could disagree.
TEST_F(TrigTablesTest, EveryEntryIsTheRoundedScaledValueWhicheverPrecisionComputesIt) {
  constexpr long double kPi = 3.141592653589793238462643383279502884L;
  constexpr long double kSixBytePi = 3.1415926535883L;
  for (long double pi : {kPi, kSixBytePi}) {
    for (int i = 0; i <= 360; ++i) {
      const long double radians = 2.0L * i * pi / 360.0L;
      for (int kind = 0; kind < 2; ++kind) {
        const long double scaled = 1000.0L * (kind == 0 ? std::sin(radians) : std::cos(radians));
        const long double magnitude = std::fabs(scaled);
        const long double fraction = magnitude - std::floor(magnitude);
        const bool exact = std::fabs(magnitude - std::round(magnitude)) < 1e-9L;
        if (!exact) {
          // The two values of pi move a scaled entry by about 3e-9 at most, far less than this
          // margin, so they cannot round to different integers.
          EXPECT_GT(std::fabs(fraction - 0.5L), 0.004L) << "angle " << i;
        }
        // Rounding the magnitude and restoring the sign afterwards treats both signs alike: at 150
        // degrees the cosine scales to -866.03, the magnitude rounds to 866 and the entry is -866.
        const long double rounded = std::floor(magnitude + 0.5L);
        const auto expected = static_cast<std::int16_t>(scaled < 0 ? -rounded : rounded);
        EXPECT_EQ(kind == 0 ? SinTable[i] : CosTable[i], expected) << "angle " << i << " kind " << kind;
      }
    }
  }
}

TEST_F(TrigTablesTest, StoredTablesEqualTheComputedOnes) {
  for (int i = 0; i < kStoredTrigEntries; ++i) {
    EXPECT_EQ(StoredSinTable[i], SinTable[i]) << i;
    EXPECT_EQ(StoredCosTable[i], CosTable[i]) << i;
  }
}

TEST_F(TrigTablesTest, BothTrigScalesAreOneThousand) {
  EXPECT_EQ(TrigScale, 1000);
  EXPECT_EQ(object_transform::TrigScale, 1000);
}

TEST(TableAngleTest, KeepsAnglesInsideTheTableAndReducesOthersToOneTurn) {
  // An angle below the entry count is kept, so 360 survives for the computed tables but becomes 0
  // for the stored ones.
  EXPECT_EQ(TableAngle(360, kTrigTableEntries), 360);
  EXPECT_EQ(TableAngle(360, kStoredTrigEntries), 0);
  EXPECT_EQ(TableAngle(359, kStoredTrigEntries), 359);
  EXPECT_EQ(TableAngle(725, kTrigTableEntries), 5);
  // The largest unsigned 16-bit value is 182 full turns and 15 degrees.
  EXPECT_EQ(TableAngle(65535, kStoredTrigEntries), 65535 % 360);
}

}  // namespace
}  // namespace prism::geometry
