// The generator's own sine, exponential, power and angle functions: within a
// couple of units in the last place of the C library's (itself within one of
// the true value) over the ranges the art uses and well beyond, and with the
// library's answers at zeros, infinities and NaN.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "exact_math.h"

namespace prism::artgen {
namespace {

// Distance in representable doubles between a and b: 0 when equal, 1 for
// neighbours, across zero too.
std::uint64_t UlpDistance(double a, double b) {
  auto ordered = [](double v) {
    const auto bits = std::bit_cast<std::int64_t>(v);
    // Doubles store sign and magnitude, so the raw bits of negative values run backwards.
    // Subtracting from the minimum turns them round: -0.0 has exactly the minimum as its bits and
    // maps to 0, like +0.0, and the negative value nearest zero maps to -1.
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
  };
  const std::int64_t ia = ordered(a);
  const std::int64_t ib = ordered(b);
  // The subtraction is unsigned because two values of opposite sign can lie further apart than a
  // signed 64-bit integer holds.
  return ia > ib ? static_cast<std::uint64_t>(ia) - static_cast<std::uint64_t>(ib)
                 : static_cast<std::uint64_t>(ib) - static_cast<std::uint64_t>(ia);
}

// Reproducible samples with arbitrary low bits, so that the reductions meet
// more than round numbers.
class Samples {
 public:
  double Unit() {
    // A xorshift step. Zero would map to itself for ever, so the state must start nonzero, and the
    // shifts then keep it so.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    // The top 53 bits are as many as a double's significand holds, so the conversion is exact and
    // the result lies in [0, 1).
    return static_cast<double>(state_ >> 11) * 0x1p-53;
  }
  double In(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  // Spread evenly over binary orders of magnitude from 2^lo_exponent to
  // 2^hi_exponent, built exactly from mantissa and exponent.
  double Magnitude(int lo_exponent, int hi_exponent) {
    // Unit stays below 1, so the largest exponent drawn is hi_exponent - 1. With -1074 and 1023
    // the samples run from the smallest subnormal up to 2^1023 and are never zero.
    const int exponent = lo_exponent + static_cast<int>(Unit() * (hi_exponent - lo_exponent));
    return std::ldexp(1.0 + Unit(), exponent);
  }

 private:
  // A fixed start value makes each new Samples object repeat the same sequence.
  std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

constexpr int kSamplesPerCase = 20000;
constexpr std::uint64_t kMaxUlps = 2;

struct OneArgumentCase {
  const char* name;
  double (*ours)(double);
  double (*theirs)(double);
  double lo;
  double hi;
};

// The std functions are overloaded, and the standard does not promise that their addresses can be
// taken, so the tables point at these wrappers.
double StdSin(double x) { return std::sin(x); }
double StdCos(double x) { return std::cos(x); }
double StdExp(double x) { return std::exp(x); }
double StdLog(double x) { return std::log(x); }
double StdAtan(double x) { return std::atan(x); }
double StdPow(double x, double y) { return std::pow(x, y); }
double StdHypot(double x, double y) { return std::hypot(x, y); }
double StdAtan2(double y, double x) { return std::atan2(y, x); }

// The limits keep results comparable in units of the last place. For exp, -708 to 709.7 stays just
// inside the span where the result is a normal, finite double: above about 709.78 it overflows,
// and below about -708.4 it turns subnormal.
const OneArgumentCase kOneArgumentCases[] = {
    {"sin, art angles", exact::Sin, StdSin, -8.0, 8.0},
    {"sin, many turns", exact::Sin, StdSin, -300.0, 300.0},
    {"sin, far", exact::Sin, StdSin, -1.0e6, 1.0e6},
    {"sin, tiny", exact::Sin, StdSin, -1.0e-5, 1.0e-5},
    {"cos, art angles", exact::Cos, StdCos, -8.0, 8.0},
    {"cos, many turns", exact::Cos, StdCos, -300.0, 300.0},
    {"cos, far", exact::Cos, StdCos, -1.0e6, 1.0e6},
    {"exp, art range", exact::Exp, StdExp, -40.0, 10.0},
    {"exp, whole range", exact::Exp, StdExp, -708.0, 709.7},
    {"exp, near zero", exact::Exp, StdExp, -1.0e-3, 1.0e-3},
    {"log, around one", exact::Log, StdLog, 0.5, 2.0},
    {"log, wide", exact::Log, StdLog, 1.0e-3, 1.0e6},
    {"atan, around zero", exact::Atan, StdAtan, -2.0, 2.0},
    {"atan, wide", exact::Atan, StdAtan, -1.0e8, 1.0e8},
};

TEST(ArtExactMath, OneArgumentFunctionsFollowTheLibraryOverRanges) {
  for (const OneArgumentCase& c : kOneArgumentCases) {
    // A fresh generator for each row means that adding or reordering rows leaves the other rows'
    // samples unchanged.
    Samples samples;
    std::uint64_t worst = 0;
    double worst_at = 0.0;
    for (int i = 0; i < kSamplesPerCase; ++i) {
      const double x = samples.In(c.lo, c.hi);
      const std::uint64_t d = UlpDistance(c.ours(x), c.theirs(x));
      if (d > worst) {
        worst = d;
        worst_at = x;
      }
    }
    // One check per row, on the worst sample, gives one message instead of thousands. Hexfloat
    // prints the argument exactly, so the failing call can be repeated with the same bits.
    EXPECT_LE(worst, kMaxUlps) << c.name << " at " << std::hexfloat << worst_at;
  }
}

TEST(ArtExactMath, LogFollowsTheLibraryOverEveryMagnitude) {
  Samples samples;
  for (int i = 0; i < kSamplesPerCase; ++i) {
    const double x = samples.Magnitude(-1074, 1023);
    // ASSERT stops at the first bad sample, where EXPECT could report all 20,000.
    ASSERT_LE(UlpDistance(exact::Log(x), std::log(x)), kMaxUlps) << std::hexfloat << x;
  }
}

struct TwoArgumentCase {
  const char* name;
  double (*ours)(double, double);
  double (*theirs)(double, double);
  double a_lo, a_hi;
  double b_lo, b_hi;
};

// The a range feeds the first parameter and the b range the second. For atan2 the first is y, so
// the row near the axes has a tiny y and a larger x of either sign, which gives angles close to 0
// and to plus or minus pi.
const TwoArgumentCase kTwoArgumentCases[] = {
    // The art's shapes: powers of a cosine or a fraction up to a sharp highlight.
    {"pow, fractions to highlights", exact::Pow, StdPow, 0.0, 1.0, 0.0, 200.0},
    {"pow, gamma", exact::Pow, StdPow, 0.0, 1.0, 0.3, 0.6},
    {"pow, near one, large exponents", exact::Pow, StdPow, 0.5, 2.0, -1000.0, 1000.0},
    {"pow, wide", exact::Pow, StdPow, 1.0e-3, 1.0e3, -100.0, 100.0},
    {"hypot, pixels", exact::Hypot, StdHypot, -400.0, 400.0, -400.0, 400.0},
    {"hypot, lopsided", exact::Hypot, StdHypot, -1.0e8, 1.0e8, -1.0e-3, 1.0e-3},
    {"atan2, every quadrant", exact::Atan2, StdAtan2, -10.0, 10.0, -10.0, 10.0},
    {"atan2, near the axes", exact::Atan2, StdAtan2, -1.0e-6, 1.0e-6, -10.0, 10.0},
};

TEST(ArtExactMath, TwoArgumentFunctionsFollowTheLibraryOverRanges) {
  for (const TwoArgumentCase& c : kTwoArgumentCases) {
    Samples samples;
    std::uint64_t worst = 0;
    double worst_a = 0.0;
    double worst_b = 0.0;
    for (int i = 0; i < kSamplesPerCase; ++i) {
      // Drawing a and b in separate statements fixes their order; as arguments of one call they
      // could be drawn either way round.
      const double a = samples.In(c.a_lo, c.a_hi);
      const double b = samples.In(c.b_lo, c.b_hi);
      const std::uint64_t d = UlpDistance(c.ours(a, b), c.theirs(a, b));
      if (d > worst) {
        worst = d;
        worst_a = a;
        worst_b = b;
      }
    }
    EXPECT_LE(worst, kMaxUlps) << c.name << " at " << std::hexfloat << worst_a << ", " << worst_b;
  }
}

TEST(ArtExactMath, HypotAndAtan2KeepTheirPrecisionAtExtremeScales) {
  Samples samples;
  for (int i = 0; i < kSamplesPerCase; ++i) {
    // Exponents stay below 1020, so the true hypotenuse is finite, yet squaring a value such as
    // 2^600 would overflow and squaring 2^-600 would vanish. A plain square root of the sum of
    // squares fails here.
    const double x = (samples.Unit() < 0.5 ? -1.0 : 1.0) * samples.Magnitude(-1070, 1020);
    const double y = (samples.Unit() < 0.5 ? -1.0 : 1.0) * samples.Magnitude(-1070, 1020);
    ASSERT_LE(UlpDistance(exact::Hypot(x, y), std::hypot(x, y)), kMaxUlps) << std::hexfloat << x << ", " << y;
    // Ratios below the smallest normal lose bits in any implementation.
    if (std::fabs(std::atan2(y, x)) > 0x1p-1000) {
      ASSERT_LE(UlpDistance(exact::Atan2(y, x), std::atan2(y, x)), kMaxUlps) << std::hexfloat << y << ", " << x;
    }
  }
}

TEST(ArtExactMath, ExactAtTheLandmarks) {
  // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign of zero is left to the bitwise comparison
  // in the next test.
  EXPECT_EQ(exact::Sin(0.0), 0.0);
  EXPECT_EQ(exact::Cos(0.0), 1.0);
  EXPECT_EQ(exact::Exp(0.0), 1.0);
  EXPECT_EQ(exact::Log(1.0), 0.0);
  EXPECT_EQ(exact::Pow(2.0, 10.0), 1024.0);
  EXPECT_EQ(exact::Pow(9.0, 0.5), 3.0);
  EXPECT_EQ(exact::Pow(-2.0, 3.0), -8.0);
  EXPECT_EQ(exact::Hypot(3.0, 4.0), 5.0);
  EXPECT_EQ(exact::Hypot(5.0, 12.0), 13.0);
  // Pi/4 and pi have no exact double, so the library's rounded value serves as the expected one.
  EXPECT_EQ(exact::Atan2(1.0, 1.0), std::atan2(1.0, 1.0));
  EXPECT_EQ(exact::Atan2(0.0, -1.0), std::atan2(0.0, -1.0));
}

TEST(ArtExactMath, SpecialValuesAsTheLibraryGivesThem) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Pair {
    double a;
    double b;
  };
  // A NaN matches any other NaN, whatever its sign or payload. Everything else must agree bit for
  // bit, which tells 0.0 from -0.0.
  auto same = [](double ours, double theirs) {
    if (std::isnan(theirs)) return std::isnan(ours);
    return std::bit_cast<std::uint64_t>(ours) == std::bit_cast<std::uint64_t>(theirs);
  };
  for (double x : {0.0, -0.0, inf, -inf, nan}) {
    EXPECT_TRUE(same(exact::Sin(x), std::sin(x))) << "sin " << x;
    EXPECT_TRUE(same(exact::Cos(x), std::cos(x))) << "cos " << x;
  }
  // 800 makes exp overflow to infinity and -800 makes it underflow to zero, while log of the
  // negative values is NaN.
  for (double x : {0.0, -0.0, inf, -inf, nan, 800.0, -800.0, -1.0}) {
    EXPECT_TRUE(same(exact::Exp(x), std::exp(x))) << "exp " << x;
    EXPECT_TRUE(same(exact::Log(x), std::log(x))) << "log " << x;
    EXPECT_TRUE(same(exact::Atan(x), std::atan(x))) << "atan " << x;
  }
  // Each pair goes through all three functions, so a row can matter for one and be ordinary for
  // the others. {2.0, 2000.0} overflows pow only, {-2.0, 0.5} makes pow NaN, and {1e308, 1e308}
  // has a finite hypotenuse of about 1.41e308 although the squares overflow.
  const Pair pairs[] = {{0.0, 0.0},   {-0.0, 0.0},  {0.0, -0.0}, {-0.0, -0.0}, {0.0, 3.0},    {-0.0, 3.0},
                        {-0.0, 2.0},  {0.0, -1.0},  {-0.0, -1.0}, {-0.0, -0.5}, {inf, 1.0},   {-inf, 3.0},
                        {-inf, 2.0},  {1.0, inf},   {-1.0, inf},  {0.5, inf},   {0.5, -inf},  {2.0, inf},
                        {-2.0, 0.5},  {-2.0, -3.0}, {nan, 0.0},   {1.0, nan},   {nan, 1.0},   {inf, inf},
                        {-inf, -inf}, {inf, -inf},  {3.0, inf},   {-3.0, -inf}, {0.0, 1.0},   {-0.0, -1.0},
                        {1e-320, 1e-320}, {2.0, 2000.0}, {2.0, -2000.0}, {1e308, 1e308}};
  for (const Pair& p : pairs) {
    EXPECT_TRUE(same(exact::Pow(p.a, p.b), std::pow(p.a, p.b))) << "pow " << p.a << " " << p.b;
    EXPECT_TRUE(same(exact::Hypot(p.a, p.b), std::hypot(p.a, p.b))) << "hypot " << p.a << " " << p.b;
    EXPECT_TRUE(same(exact::Atan2(p.a, p.b), std::atan2(p.a, p.b))) << "atan2 " << p.a << " " << p.b;
  }
}

}  // namespace
}  // namespace prism::artgen
