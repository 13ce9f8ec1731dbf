#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "precalc/math_error.h"
#include "precalc/real6.h"
#include "precalc/real_functions.h"

namespace prism::precalc {
namespace {

double Ulp(double v) { return std::ldexp(1.0, std::ilogb(v) - 39); }

TEST(RealSqrt, ZeroGivesZero) {
  EXPECT_TRUE(RealSqrt(Real6{}).IsZero());
  // Whatever the other bytes hold.
  EXPECT_TRUE(RealSqrt(Real6::FromBytes({0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})).IsZero());
}

TEST(RealSqrt, PerfectSquaresAreExact) {
  for (std::int32_t n = 1; n <= 46340; n += 7) {
    ASSERT_EQ(RealSqrt(Real6::FromInt(n * n)), Real6::FromInt(n)) << n;
  }
  EXPECT_EQ(RealSqrt(Real6::FromDouble(0.25)).ToDouble(), 0.5);
  EXPECT_EQ(RealSqrt(Real6::FromDouble(std::ldexp(1.0, -100))).ToDouble(), std::ldexp(1.0, -50));
}

// Both parities of the exponent and both ends of the significand's range,
// within one unit in the last of the 40 bits.
TEST(RealSqrt, WithinAnUlpEverywhere) {
  std::vector<double> values = {2.0, 3.0, 0.5, 0.7, 1.999999, 1e-30, 7e25, 123456.789, 1.0 / 7.0};
  for (int i = 1; i < 4000; ++i) values.push_back(i * 0.37 + 1.0 / i);
  for (double v : values) {
    const Real6 x = Real6::FromDouble(v);
    const double exact = std::sqrt(x.ToDouble());
    EXPECT_LE(std::fabs(RealSqrt(x).ToDouble() - exact), Ulp(exact)) << v;
  }
}

// The square roots the light maps and the radius table round.
TEST(RealSqrt, RoundsLikeTheStandardSquareRoot) {
  for (std::int32_t n = 0; n <= 2 * 128 * 128; ++n) {
    ASSERT_EQ(Round(RealSqrt(Real6::FromInt(n))), std::lround(std::sqrt(n))) << n;
    ASSERT_EQ(Round(RealSqrt(Real6::FromInt(n) / Real6::FromInt(7))), std::lround(std::sqrt(n / 7.0))) << n;
  }
}

TEST(RealArcTan, OneAndMinusOneArePiOverFour) {
  const Real6 quarter_pi = RealPi().Scaled(-2);
  EXPECT_EQ(RealArcTan(Real6::FromInt(1)).bytes(), quarter_pi.bytes());
  EXPECT_EQ(RealArcTan(Real6::FromInt(-1)).bytes(), (-quarter_pi).bytes());
}

TEST(RealArcTan, TinyArgumentsComeBackBitForBit) {
  const std::vector<Real6::Bytes> tiny = {
      {0x6D, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},  // just under 2^-19
      {0x6D, 0x12, 0x34, 0x56, 0x78, 0x9A},  // negative
      {0x01, 0x00, 0x00, 0x00, 0x00, 0x00},  // 2^-128
      {0x00, 0xAB, 0xCD, 0xEF, 0x01, 0x23},  // a zero with junk in it
  };
  for (const Real6::Bytes& b : tiny) {
    EXPECT_EQ(RealArcTan(Real6::FromBytes(b)).bytes(), b);
  }
  // 2^-19 itself goes through the series.
  const Real6 edge = Real6::FromBytes({0x6E, 0, 0, 0, 0, 0});
  EXPECT_NEAR(RealArcTan(edge).ToDouble(), std::atan(edge.ToDouble()), 1e-15);
}

// The series is cut after t^7 on reduced arguments up to 1/8: within 5e-10.
constexpr double kArcTanTolerance = 6e-10;

// The series are within 1.2e-11 on their folded ranges; beyond that, the
// 11-digit 2 / pi costs 4e-12 per radian of the argument.
double CosTolerance(double x) { return 2e-11 + 5e-12 * std::fabs(x); }

TEST(RealArcTan, CloseToTheStandardArcTangent) {
  for (int i = -4000; i <= 4000; ++i) {
    const double v = i / 97.0;
    const Real6 x = Real6::FromDouble(v);
    const double result = RealArcTan(x).ToDouble();
    EXPECT_NEAR(result, std::atan(x.ToDouble()), kArcTanTolerance) << v;
    EXPECT_LT(std::fabs(result), std::numbers::pi / 2);
  }
  // Every screen slope of the polar tables.
  for (int x = 1; x <= 160; ++x) {
    for (int y = -100; y <= 100; ++y) {
      const Real6 slope = Real6::FromInt(y) / Real6::FromInt(x);
      ASSERT_NEAR(RealArcTan(slope).ToDouble(), std::atan(slope.ToDouble()), kArcTanTolerance) << y << "/" << x;
    }
  }
}

TEST(RealCos, KnownValues) {
  EXPECT_EQ(RealCos(Real6{}).ToDouble(), 1.0);
  EXPECT_NEAR(RealCos(RealPi()).ToDouble(), -1.0, CosTolerance(3.2));
  EXPECT_NEAR(RealCos(RealPi().Scaled(-1)).ToDouble(), 0.0, CosTolerance(1.6));
  EXPECT_NEAR(RealCos(RealPi().Scaled(-2)).ToDouble(), std::sqrt(0.5), CosTolerance(0.8));
  // Even in its argument.
  EXPECT_EQ(RealCos(Real6::FromDouble(-2.5)), RealCos(Real6::FromDouble(2.5)));
}

TEST(RealCos, CloseToTheStandardCosineInEveryQuadrant) {
  for (int i = -3000; i <= 3000; ++i) {
    const Real6 x = Real6::FromDouble(i / 211.0);
    EXPECT_NEAR(RealCos(x).ToDouble(), std::cos(x.ToDouble()), CosTolerance(x.ToDouble())) << x.ToDouble();
  }
  // Far turns keep their quadrant.
  const Real6 far = Real6::FromDouble(1000.25);
  EXPECT_NEAR(RealCos(far).ToDouble(), std::cos(far.ToDouble()), CosTolerance(far.ToDouble()));
}

}  // namespace
}  // namespace prism::precalc
