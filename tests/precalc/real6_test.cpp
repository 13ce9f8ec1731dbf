#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "precalc/real6.h"
#include "precalc/real_functions.h"

namespace prism::precalc {
namespace {

using Bytes = Real6::Bytes;

// The nearest 40-bit value of an exact (or 64-bit) long double, a half going
// away from zero: the reference that every operation is held against.
Real6 Nearest(long double v) {
  if (v == 0) return Real6{};
  int exponent = 0;
  // The fraction lies in [0.5, 1), so scaling it by 2^40 leaves exactly 40 bits before the point.
  const long double fraction = std::frexp(std::fabs(v), &exponent);
  // Works on the magnitude, so halves go away from zero for both signs. A carry needs no special
  // case: 1 - 2^-41 scales to 2^40 - 0.5, rounds to 2^40 and comes back as 1.
  const long double significand = std::floor(std::ldexp(fraction, 40) + 0.5L);
  const long double rounded = std::ldexp(significand, exponent - 40);
  return Real6::FromDouble(static_cast<double>(v < 0 ? -rounded : rounded));
}

struct EncodingCase {
  double value;
  Bytes bytes;
};

// The first byte is the exponent plus 129, the significand follows from its low byte up without
// its leading 1, and the top bit of the last byte is the sign. 255 is 1.9921875 x 2^7, so the
// bytes start with 0x88 and end with 0x7F.
TEST(Real6Layout, ExampleEncodings) {
  const std::vector<EncodingCase> cases = {
      {1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {255.0, {0x88, 0x00, 0x00, 0x00, 0x00, 0x7F}},
      {std::numbers::pi, {0x82, 0x21, 0xA2, 0xDA, 0x0F, 0x49}},
      {-1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x80}},
      {0.5, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {0.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
  };
  for (const EncodingCase& c : cases) {
    EXPECT_EQ(Real6::FromDouble(c.value).bytes(), c.bytes) << c.value;
  }
  EXPECT_EQ(Real6::FromInt(255).bytes(), cases[1].bytes);
  EXPECT_EQ(RealPi().bytes(), cases[2].bytes);
  // Forty bits leave this value about 1.5e-12 below pi, far outside the tolerance, so it is
  // compared with its own decimal value.
  EXPECT_NEAR(RealPi().ToDouble(), 3.1415926535883, 5e-14);
}

TEST(Real6Layout, ExponentZeroIsZeroWhateverTheOtherBytes) {
  // The last byte, 0x9A, has the sign bit set, yet the value must be neither negative nor
  // different from a plain zero.
  const Real6 junk = Real6::FromBytes({0x00, 0x12, 0x34, 0x56, 0x78, 0x9A});
  EXPECT_TRUE(junk.IsZero());
  EXPECT_FALSE(junk.IsNegative());
  EXPECT_EQ(junk, Real6{});
  EXPECT_EQ(junk.ToDouble(), 0.0);
  EXPECT_EQ(junk + Real6::FromInt(3), Real6::FromInt(3));
  EXPECT_EQ(Real6::FromInt(3) * junk, Real6{});
}

TEST(Real6Layout, RangeEnds) {
  // The smallest non-zero magnitude is 2^-128, the largest just under 2^127.
  const Real6 smallest = Real6::FromBytes({0x01, 0, 0, 0, 0, 0});
  EXPECT_EQ(smallest.ToDouble(), std::ldexp(1.0, -128));
  const Real6 largest = Real6::FromBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
  // Exponent byte 0xFF means 2^126, and the full significand is 2 - 2^-39, which makes 2^127 -
  // 2^87.
  EXPECT_EQ(largest.ToDouble(), std::ldexp(1.0, 127) - std::ldexp(1.0, 127 - 40));
  // Below the range: 0; above it: the largest magnitude.
  EXPECT_TRUE((smallest * Real6::FromDouble(0.5)).IsZero());
  EXPECT_EQ(largest * Real6::FromInt(2), largest);
  EXPECT_EQ(-largest * Real6::FromInt(2), -largest);
  // Division by zero gives the largest magnitude, as an overflow does.
  EXPECT_EQ(Real6::FromInt(1) / Real6{}, largest);
}

TEST(Real6Conversion, IntegersAreExact) {
  const std::vector<std::int32_t> values = {0, 1, -1, 7, 255, 3256, -32768, 65535, 1 << 30,
                                            std::numeric_limits<std::int32_t>::max(),
                                            std::numeric_limits<std::int32_t>::min()};
  for (std::int32_t v : values) {
    EXPECT_EQ(Real6::FromInt(v).ToDouble(), static_cast<double>(v)) << v;
    EXPECT_EQ(Trunc(Real6::FromInt(v)), v) << v;
    EXPECT_EQ(Round(Real6::FromInt(v)), v) << v;
  }
  // The top bit counts as a value here; read as signed, these bits would be -1.
  EXPECT_EQ(Real6::FromUnsigned(0xFFFFFFFFu).ToDouble(), 4294967295.0);
}

struct RoundCase {
  double value;
  std::int32_t rounded;
  std::int32_t truncated;
};

TEST(Real6Conversion, RoundHalvesAwayFromZeroAndTruncTowardZero) {
  // Values beyond 32 bits stop at the nearest limit. In 2147483647.4 nine bits are left for the
  // fraction, which becomes 205/512, still under a half, so rounding does not pass the limit.
  const std::vector<RoundCase> cases = {
      {0.5, 1, 0},      {-0.5, -1, 0},    {2.5, 3, 2},       {-2.5, -3, -2},     {1.7, 2, 1},
      {-1.7, -2, -1},   {0.49999, 0, 0},  {-0.49999, 0, 0},  {203.5, 204, 203},  {12.5, 13, 12},
      {0.25, 0, 0},     {1e-30, 0, 0},    {-1e-30, 0, 0},    {1e12, std::numeric_limits<std::int32_t>::max(),
                                                               std::numeric_limits<std::int32_t>::max()},
      {-1e12, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()},
      {2147483647.4, 2147483647, 2147483647},
  };
  for (const RoundCase& c : cases) {
    const Real6 x = Real6::FromDouble(c.value);
    EXPECT_EQ(Round(x), c.rounded) << c.value;
    EXPECT_EQ(Trunc(x), c.truncated) << c.value;
  }
}

TEST(Real6Conversion, IntegerAndFractionParts) {
  EXPECT_EQ(IntegerPartLow32(Real6::FromDouble(5.75)), 5u);
  EXPECT_EQ(FractionPart(Real6::FromDouble(5.75)).ToDouble(), 0.75);
  // The integer part is cut toward zero and given in two's complement, and the fraction keeps the
  // sign: -5.75 splits into -5 and -0.75.
  EXPECT_EQ(IntegerPartLow32(Real6::FromDouble(-5.75)), 0u - 5u);
  EXPECT_EQ(FractionPart(Real6::FromDouble(-5.75)).ToDouble(), -0.75);
  EXPECT_EQ(IntegerPartLow32(Real6::FromDouble(0.75)), 0u);
  // Beyond 2^32 only the low bits stay, and there is no fraction left.
  EXPECT_EQ(IntegerPartLow32(Real6::FromDouble(std::ldexp(3.0, 40))), 0u);
  // 2^32 + 7 needs 33 bits, so the 7 is still held exactly when the high bit is dropped.
  EXPECT_EQ(IntegerPartLow32(Real6::FromDouble(std::ldexp(1.0, 32) + 7.0)), 7u);
  EXPECT_TRUE(FractionPart(Real6::FromDouble(std::ldexp(3.0, 40))).IsZero());
}

TEST(Real6Arithmetic, SmallExamples) {
  const Real6 three = Real6::FromInt(3);
  const Real6 seven = Real6::FromInt(7);
  EXPECT_EQ((three + seven).ToDouble(), 10.0);
  EXPECT_EQ((three - seven).ToDouble(), -4.0);
  EXPECT_EQ((seven - seven), Real6{});
  EXPECT_EQ((three * seven).ToDouble(), 21.0);
  EXPECT_EQ((Real6::FromInt(21) / seven).ToDouble(), 3.0);
  EXPECT_EQ((-three).ToDouble(), -3.0);
  EXPECT_EQ(Real6::FromInt(-6).Abs().ToDouble(), 6.0);
  // Scaled multiplies by a power of two: 3 x 2^-2 = 0.75.
  EXPECT_EQ(Real6::FromInt(3).Scaled(-2).ToDouble(), 0.75);
  // 1/3 = 1.0101...b x 2^-2; the first bit cut off is a 1, so it rounds up.
  EXPECT_EQ((Real6::FromInt(1) / three).bytes(), (Bytes{0x7F, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A}));
  EXPECT_LT(three, seven);
  EXPECT_GT(-three, -seven);
  EXPECT_LT(-three, Real6{});
}

TEST(Real6Arithmetic, HalfAnUlpRoundsAwayFromZero) {
  const Real6 one = Real6::FromInt(1);
  // The last bit of 1 is worth 2^-39, so 2^-40 is exactly half of it.
  const Real6 half_ulp = Real6::FromDouble(std::ldexp(1.0, -40));
  EXPECT_EQ((one + half_ulp).ToDouble(), 1.0 + std::ldexp(1.0, -39));
  EXPECT_EQ((-one - half_ulp).ToDouble(), -1.0 - std::ldexp(1.0, -39));
  // Just under half an ulp is lost, even after a long alignment.
  const Real6 under = Real6::FromDouble(std::ldexp(1.0, -41));
  EXPECT_EQ(one + under, one);
  // 1 - 2^-41 lies exactly half way between 1 - 2^-40 and 1: up to 1.
  EXPECT_EQ(one - under, one);
  // 1 - (2^-41 + 2^-60) lies below the half: 1 - 2^-40.
  const Real6 over = Real6::FromDouble(std::ldexp(1.0, -41) + std::ldexp(1.0, -60));
  // The small 2^-60 has to survive the alignment: without it the difference would be the tie above
  // and round up to 1.
  EXPECT_EQ((one - over).ToDouble(), 1.0 - std::ldexp(1.0, -40));
}

// Thousands of operands over a wide range of exponents, held against the
// result rounded once from 64 bits: that first rounding could only change
// the outcome on one draw in millions, and the draws are fixed.
TEST(Real6Arithmetic, FourOperationsRoundTheExactResultOnce) {
  // The fixed seed makes a failing pair come up again on the next run.
  std::mt19937_64 random(20240601);
  // Thirty-nine random bits behind the leading 1 fill the 40-bit significand, so FromDouble has
  // nothing to round.
  std::uniform_int_distribution<std::uint64_t> fraction(0, (std::uint64_t{1} << 39) - 1);
  // Keeps results inside the range: products stay below 2^122 and quotients above 2^-121, so
  // neither saturation nor a drop to 0 blurs the comparison.
  std::uniform_int_distribution<int> exponent(-60, 60);
  auto draw = [&] {
    const double significand = 1.0 + std::ldexp(static_cast<double>(fraction(random)), -39);
    const double v = std::ldexp(significand, exponent(random));
    return Real6::FromDouble(random() & 1 ? -v : v);
  };
  for (int i = 0; i < 20000; ++i) {
    const Real6 a = draw();
    const Real6 b = draw();
    // Widened before the operation, so that the reference is computed in long double and not first
    // rounded to a double.
    const long double la = a.ToDouble();
    const long double lb = b.ToDouble();
    ASSERT_EQ(a * b, Nearest(la * lb)) << la << " * " << lb;
    ASSERT_EQ(a / b, Nearest(la / lb)) << la << " / " << lb;
    ASSERT_EQ(a + b, Nearest(la + lb)) << la << " + " << lb;
    ASSERT_EQ(a - b, Nearest(la - lb)) << la << " - " << lb;
  }
}

}  // namespace
}  // namespace prism::precalc
