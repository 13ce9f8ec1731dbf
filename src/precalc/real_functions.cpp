#include "precalc/real_functions.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "precalc/math_error.h"

namespace prism::precalc {

namespace {

Real6 Ratio(std::int32_t numerator, int power_of_two) { return Real6::FromInt(numerator).Scaled(-power_of_two); }

const Real6 kOne = Real6::FromInt(1);

// --- square root -----------------------------------------------------------

// The first estimate 0.465 + s / 2 is the best straight line through sqrt(s)
// over [0.5, 2): within 3.6 %. Each Newton step squares the relative error,
// so the 16-bit and 32-bit steps bring it to about 2.5e-7 and the last one,
// in Real6, below the 40-bit significand's 9e-13.
constexpr std::uint16_t kFirstEstimateBase = 7619;  // 0.465 in 2.14 fixed point

Real6 SquareRootOfPositive(Real6 x) {
  const int exponent = x.UnbiasedExponent();
  const std::uint64_t significand = x.Significand();
  // x = s x 4^half with s in [0.5, 2): an odd exponent moves one bit into
  // the significand.
  const bool odd = (exponent & 1) != 0;
  const int half = odd ? (exponent + 1) / 2 : exponent / 2;
  // s in 2.30 and 2.14 fixed point.
  const auto s32 = static_cast<std::uint32_t>(significand >> (odd ? 10 : 9));
  const auto s16 = static_cast<std::uint16_t>(s32 >> 16);

  const auto y0 = static_cast<std::uint16_t>(kFirstEstimateBase + (s16 >> 1));
  // 16 bits: y1 = (y0 + s / y0) / 2, one 32-by-16-bit division.
  const auto q16 = static_cast<std::uint16_t>((std::uint32_t{s16} << 14) / y0);
  const auto y1 = static_cast<std::uint16_t>((y0 + q16) >> 1);
  // 32 bits: s / y1 as a 32-bit quotient of s x 2^14 (46 bits) by the 16-bit
  // y1, formed by two 32-by-16-bit divisions, high word first.
  const std::uint32_t dividend_high = s32 >> 2;
  const auto q_high = static_cast<std::uint16_t>(dividend_high / y1);
  const std::uint32_t remainder = dividend_high % y1;
  const std::uint32_t dividend_low = (remainder << 16) | ((s32 << 14) & 0xFFFFu);
  const auto q_low = static_cast<std::uint16_t>(dividend_low / y1);
  const std::uint32_t q32 = (std::uint32_t{q_high} << 16) | q_low;
  const std::uint32_t y2 = (std::uint32_t{y1} << 15) + (q32 >> 1);

  // Full precision: y := (x / y + y) / 2.
  const Real6 y = Real6::FromUnsigned(y2).Scaled(half - 30);
  return (x / y + y).Scaled(-1);
}

// --- arctangent --------------------------------------------------------------

struct ArcTanConstants {
  Real6 a1 = Real6::FromDouble(-0.3333333317);
  Real6 a2 = Real6::FromDouble(0.1999979014);
  Real6 a3 = Ratio(-37'223, 18);
  Real6 eighth_limit = Real6::FromInt(8);
  Real6 half_pi = RealPi().Scaled(-1);
  // arctan(k / 8) for k = 1 to 8; the last is pi / 4.
  std::array<Real6, 8> of_eighths = OfEighths();

  static std::array<Real6, 8> OfEighths() {
    std::array<Real6, 8> table{};
    for (int k = 1; k < 8; ++k) table[static_cast<std::size_t>(k - 1)] = Real6::FromDouble(std::atan(k / 8.0));
    table[7] = RealPi().Scaled(-2);
    return table;
  }
};

const ArcTanConstants& ArcTanTable() {
  static const ArcTanConstants constants;
  return constants;
}

// Below 2^-19 the arctangent equals its argument to the last bit.
constexpr std::uint8_t kArcTanIdentityExponent = 109;

// --- cosine ------------------------------------------------------------------

struct SineConstants {
  Real6 two_over_pi = Real6::FromDouble(0.63661977237);
  Real6 quarter = Ratio(1, 2);
  // Where the other series becomes the more accurate one.
  Real6 sine_fold = Ratio(0x6956, 16);
  Real6 cosine_fold = Ratio(0x96AB, 16);
  // f x (b1 + b3 f^2 + b5 f^4 + b7 f^6 + b9 f^8) = sin(f x pi / 2).
  std::array<Real6, 5> sine = {
      RealPi().Scaled(-1),
      Real6::FromDouble(-0.6459640972),
      Real6::FromDouble(0.0796926127),
      Real6::FromDouble(-0.0046815298),
      Ratio(42'661, 28),
  };
  // c0 + c2 f^2 + ... + c10 f^10 = cos(f x pi / 2).
  std::array<Real6, 6> cosine = {
      kOne,
      Real6::FromDouble(-1.2337005501),
      Real6::FromDouble(0.2536695052),
      Real6::FromDouble(-0.0208634470),
      Real6::FromDouble(0.0009190718),
      Ratio(-53'079, 31),
  };
};

const SineConstants& SineTable() {
  static const SineConstants constants;
  return constants;
}

// c[0] + c[1] z + c[2] z^2 + ..., from the innermost term outward.
template <std::size_t N>
Real6 Series(const std::array<Real6, N>& c, Real6 z) {
  Real6 p = c[N - 1];
  for (std::size_t i = N - 1; i-- > 0;) p = p * z + c[i];
  return p;
}

}  // namespace

Real6 RealPi() { return Real6::FromBytes({0x82, 0x21, 0xA2, 0xDA, 0x0F, 0x49}); }

Real6 RealSqrt(Real6 x, std::source_location caller) {
  if (x.IsZero()) return Real6{};
  if (x.IsNegative()) {
    RaiseMathError(kIllegalFunctionCall, caller);
    return Real6{};
  }
  return SquareRootOfPositive(x);
}

Real6 RealArcTan(Real6 x) {
  if (x.exponent_byte() <= kArcTanIdentityExponent) return x;
  const ArcTanConstants& k = ArcTanTable();

  const bool negative = x.IsNegative();
  Real6 t = x.Abs();
  const bool complement = t >= kOne;
  if (complement) t = kOne / t;

  // Reduce by the nearest eighth below: arctan t = arctan c + arctan((t - c) / (1 + t c)).
  const std::int32_t eighths = Trunc(t * k.eighth_limit);
  Real6 c;
  if (eighths > 0) {
    c = Ratio(eighths, 3);
    t = (t - c) / (kOne + t * c);
  }
  const Real6 z = t * t;
  Real6 p = t * (((k.a3 * z + k.a2) * z + k.a1) * z + kOne);
  if (eighths > 0) p = p + k.of_eighths[static_cast<std::size_t>(eighths - 1)];

  if (complement) p = k.half_pi - p;
  return negative ? -p : p;
}

Real6 RealCos(Real6 x) {
  const SineConstants& k = SineTable();
  // cos x = sin(x + pi / 2): the sine entered one quarter turn ahead, on |x|.
  const Real6 u = x.Abs() * k.two_over_pi;
  std::uint32_t quadrant = 1;
  Real6 f = u;
  if (u >= k.quarter) {
    quadrant += IntegerPartLow32(u);
    f = FractionPart(u);
  }
  const bool even = (quadrant & 1) == 0;
  if ((even && f > k.sine_fold) || (!even && f > k.cosine_fold)) {
    f = kOne - f;
    quadrant ^= 1;
  }
  const Real6 z = f * f;
  const Real6 result = (quadrant & 1) == 0 ? f * Series(k.sine, z) : Series(k.cosine, z);
  return (quadrant & 2) != 0 ? -result : result;
}

}  // namespace prism::precalc
