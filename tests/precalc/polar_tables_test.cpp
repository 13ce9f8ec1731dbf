#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "precalc/generator_rules.h"
#include "precalc/polar_tables.h"
#include "precalc/table_directory.h"
#include "precalc_fixture.h"
#include "runtime/table_store.h"

namespace prism::precalc {
namespace {

struct Point {
  std::int16_t x;
  std::int16_t y;
  std::uint8_t value;
};

// The tables come out alike in both number types, so every figure is checked
// in both.
class PolarTablesTest : public testing::PrecalcTest, public ::testing::WithParamInterface<NumberType> {
 protected:
  void ExpectPoints(const TableEntry& table, const std::vector<Point>& points) {
    const std::vector<std::uint8_t> bytes = ReadTable(table);
    for (const Point& p : points) {
      EXPECT_EQ(bytes[ScreenTableOffset(p.x, p.y)], p.value) << table.name << " at (" << p.x << ", " << p.y << ")";
    }
  }
};

TEST_P(PolarTablesTest, AngleTable) {
  BuildTunnelTables(GetParam());
  // The centre column's factor 256 shows at (0, 3) against (1, 3).
  ExpectPoints(kAngleTable, {{1, 0, 0}, {1, 1, 64}, {-1, 1, 192}, {0, 1, 64}, {0, -1, 192}, {0, 3, 102}, {1, 3, 101}});
  // atan(y / x): the point opposite through the centre has the same angle.
  const std::vector<std::uint8_t> angle = ReadTable(kAngleTable);
  for (std::int16_t x = 1; x <= 159; ++x) {
    for (std::int16_t y = -99; y <= 99; ++y) {
      ASSERT_EQ(angle[ScreenTableOffset(x, y)], angle[ScreenTableOffset(static_cast<std::int16_t>(-x), static_cast<std::int16_t>(-y))])
          << x << ", " << y;
    }
  }
}

TEST_P(PolarTablesTest, TunnelDepthTable) {
  BuildTunnelTables(GetParam());
  // 3256 / 16 = 203.5 exactly: the tie goes up.
  ExpectPoints(kTunnelDepthTable, {{1, 0, 184}, {0, 0, 184}, {1, 1, 254}, {-160, -100, 17}, {16, 0, 204}, {-16, 0, 204}});
}

TEST_P(PolarTablesTest, NearTunnelDepthTable) {
  BuildNearTunnelTable(GetParam());
  // On the axis the ties are exact in both types: 1500 / 24 = 62.5, 1500 / 8 = 187.5.
  ExpectPoints(kNearTunnelDepthTable, {{1, 0, 220}, {-160, -100, 8}, {40, 0, 38}, {-24, 0, 63}, {8, 0, 188}});
}

// 1500 / 120 = 12.5 and 1500 / 40 = 37.5 at the 3-4-5 points. In double the
// cosine of atan(3/4) is 0.8 to the last bit and the ties go up. The cosine
// series of Real6 is 7e-12 low there (0.79999999999271, and 0.59999999999925
// for the complement): the product falls just short of the half and the
// byte comes out one lower. These 16 points are the only bytes of all the
// tables where the two number types differ.
struct TieCase {
  NumberType number_type;
  std::uint8_t at_120;
  std::uint8_t at_40;
};

class NearTunnelTieTest : public testing::PrecalcTest, public ::testing::WithParamInterface<TieCase> {};

TEST_P(NearTunnelTieTest, ThreeFourFivePoints) {
  BuildNearTunnelTable(GetParam().number_type);
  const std::vector<std::uint8_t> near = ReadTable(kNearTunnelDepthTable);
  for (std::int16_t sx : {-1, 1}) {
    for (std::int16_t sy : {-1, 1}) {
      for (const auto& [x, y, expected] : {std::tuple{96, 72, GetParam().at_120}, std::tuple{72, 96, GetParam().at_120},
                                           std::tuple{32, 24, GetParam().at_40}, std::tuple{24, 32, GetParam().at_40}}) {
        const auto px = static_cast<std::int16_t>(sx * x);
        const auto py = static_cast<std::int16_t>(sy * y);
        EXPECT_EQ(near[ScreenTableOffset(px, py)], expected) << "(" << px << ", " << py << ")";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothNumberTypes, NearTunnelTieTest,
                         ::testing::Values(TieCase{NumberType::kDouble, 13, 38}, TieCase{NumberType::kReal6, 12, 37}),
                         [](const auto& info) { return info.param.number_type == NumberType::kReal6 ? "Real6" : "Double"; });

TEST_P(PolarTablesTest, RadiusTable) {
  BuildRadiusTable(GetParam());
  ExpectPoints(kRadiusTable, {{0, 0, 0}, {7, 0, 3}, {159, 74, 66}, {-160, -100, 71}});
  const std::vector<std::uint8_t> radius = ReadTable(kRadiusTable);
  std::uint8_t largest = 0;
  std::uint8_t largest_read = 0;
  for (std::uint32_t i = 0; i < kScreenTableBytes; ++i) {
    largest = std::max(largest, radius[i]);
    // The scenes read rows 25 to 174.
    if (i >= 8000 && i < 56000) largest_read = std::max(largest_read, radius[i]);
  }
  EXPECT_EQ(largest, 71);
  EXPECT_EQ(largest_read, 67);
}

TEST_P(PolarTablesTest, PetalDepthTable) {
  BuildPetalTable(GetParam());
  // 399 mod 256 where both axes were moved to 1.
  ExpectPoints(kPetalDepthTable, {{0, 0, 143}, {1, 1, 143}, {0, 1, 143}, {100, 0, 23}, {0, 50, 0}});
}

TEST_P(PolarTablesTest, EachGeneratorStoresAndMarksOnce) {
  BuildTunnelTables(GetParam());
  EXPECT_EQ(TableStatus, 1);
  BuildNearTunnelTable(GetParam());
  BuildRadiusTable(GetParam());
  BuildPetalTable(GetParam());
  EXPECT_EQ(Console(), "\u25A0\u25A0\u25A0\u25A0");
}

INSTANTIATE_TEST_SUITE_P(BothNumberTypes, PolarTablesTest, ::testing::Values(NumberType::kDouble, NumberType::kReal6),
                         [](const auto& info) { return info.param == NumberType::kReal6 ? "Real6" : "Double"; });

// The depth is scale / distance and the radius sqrt(distance^2 / 7): the
// whole tables against those closed forms.
class PolarTableFormTest : public testing::PrecalcTest {};

TEST_F(PolarTableFormTest, DepthsAndRadiiFollowTheDistance) {
  BuildTunnelTables();
  BuildNearTunnelTable();
  BuildRadiusTable();
  const std::vector<std::uint8_t> tunnel = ReadTable(kTunnelDepthTable);
  const std::vector<std::uint8_t> near = ReadTable(kNearTunnelDepthTable);
  const std::vector<std::uint8_t> radius = ReadTable(kRadiusTable);
  for (std::int16_t x = kScreenLeft; x <= kScreenRight; ++x) {
    for (std::int16_t y = kScreenTop; y <= kScreenBottom; ++y) {
      const std::uint16_t at = ScreenTableOffset(x, y);
      // The centre column is computed as if x were 1 in the depths.
      const double xd = x == 0 ? 1.0 : x;
      const double distance = std::sqrt(xd * xd + static_cast<double>(y) * y);
      ASSERT_EQ(tunnel[at], static_cast<std::uint8_t>(std::llround(3256.0 / distance) & 0xFF)) << x << ", " << y;
      ASSERT_EQ(near[at], static_cast<std::uint8_t>(std::llround(1500.0 / distance) & 0xFF)) << x << ", " << y;
      ASSERT_EQ(radius[at], static_cast<std::uint8_t>(std::llround(std::sqrt((xd * xd + static_cast<double>(y) * y) / 7.0))))
          << x << ", " << y;
    }
  }
}

TEST_F(PolarTableFormTest, AFailedMoveIsKeptInTableStatus) {
  runtime::TableStoreHandle = 0x7777;
  BuildRadiusTable();
  EXPECT_EQ(TableStatus, 0);
}

}  // namespace
}  // namespace prism::precalc
