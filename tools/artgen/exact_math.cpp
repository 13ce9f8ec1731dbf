#include "exact_math.h"

#include <cmath>
#include <limits>

namespace prism::artgen::exact {
namespace {

// A value carried as an unevaluated sum hi + lo, |lo| well below an ulp of
// hi: the extra bits keep the argument reductions and the logarithm inside
// Pow from costing more than the final rounding.
struct Parts {
  double hi;
  double lo;
};

// a + b exactly, for any order of magnitude.
Parts TwoSum(double a, double b) {
  const double sum = a + b;
  const double b_part = sum - a;
  const double a_part = sum - b_part;
  return {sum, (a - a_part) + (b - b_part)};
}

// Splits a into two halves of 26 bits each, so that products of halves are
// exact; 2^27 + 1 is the splitting constant for 53-bit doubles. Only for
// |a| below 2^995, which the callers make sure of.
Parts Split(double a) {
  constexpr double kSplitter = 134217729.0;
  const double scaled = kSplitter * a;
  const double hi = scaled - (scaled - a);
  return {hi, a - hi};
}

// a * b exactly, without an FMA (which would give a different rounding of the
// callers' remaining arithmetic on machines that have one).
Parts TwoProduct(double a, double b) {
  const double product = a * b;
  const Parts as = Split(a);
  const Parts bs = Split(b);
  const double error = ((as.hi * bs.hi - product) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
  return {product, error};
}

double Evaluate(const double* coefficients, int count, double z) {
  double sum = coefficients[0];
  for (int i = 1; i < count; ++i) sum = coefficients[i] + z * sum;
  return sum;
}

// pi/2 in four pieces. The first three have 33 significant bits, so their
// products with a quadrant count below 2^20 are exact; together the pieces
// hold 152 bits, enough that the reduced angle keeps its precision even for
// arguments lying very close to a multiple of pi/2.
constexpr double kPiOver2Part1 = 0x1.921fb544p+0;
constexpr double kPiOver2Part2 = 0x1.0b4611a6p-34;
constexpr double kPiOver2Part3 = 0x1.3198a2ep-69;
constexpr double kPiOver2Part4 = 0x1.b839a252049c1p-104;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

constexpr double kPiHi = 0x1.921fb54442d18p+1;
constexpr double kPiLo = 0x1.1a62633145c07p-53;
constexpr double kPiOver2Hi = 0x1.921fb54442d18p+0;
constexpr double kPiOver2Lo = 0x1.1a62633145c07p-54;

// ln 2 with a 42-bit head, so that a power-of-two exponent (below 2^11) times
// the head is exact.
constexpr double kLn2Hi = 0x1.62e42fefa38p-1;
constexpr double kLn2Lo = 0x1.ef35793c7673p-45;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
// Above this exp overflows; below the second it is less than half the
// smallest subnormal.
constexpr double kExpOverflow = 0x1.62e42fefa39efp+9;
constexpr double kExpUnderflow = -0x1.74910d52d3052p+9;
constexpr double kSqrtHalf = 0x1.6a09e667f3bcdp-1;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Taylor coefficients, highest power first. The reduced arguments are small
// enough (|x| <= pi/4 for sine and cosine, ln2/2 for exp) that the first
// omitted term lies below 1e-24.
constexpr double kSinSeries[] = {
    1.0 / 51090942171709440000.0, -1.0 / 121645100408832000.0, 1.0 / 355687428096000.0,
    -1.0 / 1307674368000.0,       1.0 / 6227020800.0,          -1.0 / 39916800.0,
    1.0 / 362880.0,               -1.0 / 5040.0,               1.0 / 120.0,
    -1.0 / 6.0};
constexpr double kCosSeries[] = {
    1.0 / 2432902008176640000.0, -1.0 / 6402373705728000.0, 1.0 / 20922789888000.0,
    -1.0 / 87178291200.0,        1.0 / 479001600.0,         -1.0 / 3628800.0,
    1.0 / 40320.0,               -1.0 / 720.0,              1.0 / 24.0};
constexpr double kExpSeries[] = {
    1.0 / 355687428096000.0, 1.0 / 20922789888000.0, 1.0 / 1307674368000.0, 1.0 / 87178291200.0,
    1.0 / 6227020800.0,      1.0 / 479001600.0,      1.0 / 39916800.0,      1.0 / 3628800.0,
    1.0 / 362880.0,          1.0 / 40320.0,          1.0 / 5040.0,          1.0 / 720.0,
    1.0 / 120.0,             1.0 / 24.0,             1.0 / 6.0,             1.0 / 2.0};
// 2 atanh(s) = 2s + 2s^3/3 + 2s^5/5 + ..., for |s| <= 0.1716 (the mantissa
// kept within [sqrt(1/2), sqrt(2))): the terms after the cubic, divided by
// s^5, and 2/3 as head and tail.
constexpr double kLogSeries[] = {2.0 / 29.0, 2.0 / 27.0, 2.0 / 25.0, 2.0 / 23.0, 2.0 / 21.0, 2.0 / 19.0,
                                 2.0 / 17.0, 2.0 / 15.0, 2.0 / 13.0, 2.0 / 11.0, 2.0 / 9.0,  2.0 / 7.0,
                                 2.0 / 5.0};
constexpr double kTwoThirdsHi = 0x1.5555555555555p-1;
constexpr double kTwoThirdsLo = 0x1.5555555555555p-55;
// atan(u) = u - u^3/3 + u^5/5 - ..., for |u| <= 1/16.
constexpr double kAtanSeries[] = {-1.0 / 19.0, 1.0 / 17.0, -1.0 / 15.0, 1.0 / 13.0, -1.0 / 11.0,
                                  1.0 / 9.0,   -1.0 / 7.0, 1.0 / 5.0,   -1.0 / 3.0};
// atan(k/8) for k = 0..8, head and tail.
constexpr double kAtanEighthsHi[] = {
    0.0,
    0x1.fd5ba9aac2f6ep-4,
    0x1.f5b75f92c80ddp-3,
    0x1.6f61941e4def1p-2,
    0x1.dac670561bb4fp-2,
    0x1.1e00babdefeb4p-1,
    0x1.4978fa3269ee1p-1,
    0x1.700a7c5784634p-1,
    0x1.921fb54442d18p-1};
constexpr double kAtanEighthsLo[] = {
    0.0,
    -0x1.cd37686760c17p-59,
    0x1.8ab6e3cf7afbdp-57,
    -0x1.c63aae6f6e918p-56,
    0x1.a2b7f222f65e2p-56,
    -0x1.928df287a668fp-58,
    0x1.2419a87f2a458p-56,
    -0x1.8c34d25aadef6p-56,
    0x1.1a62633145c07p-55};

template <int N>
double Series(const double (&coefficients)[N], double z) {
  return Evaluate(coefficients, N, z);
}

struct ReducedAngle {
  Parts angle;  // within about pi/4 of zero
  int quarter_turns;  // 0..3: how many quarter turns were taken off
};

ReducedAngle ReduceQuarterTurns(double x) {
  const double n = std::round(x * kTwoOverPi);
  // Exact: n * Part1 is exact and lies within a factor of two of x.
  const double first = x - n * kPiOver2Part1;
  const Parts second = TwoSum(first, -(n * kPiOver2Part2));
  const Parts third = TwoSum(second.hi, -(n * kPiOver2Part3));
  const double tail = (second.lo + third.lo) - n * kPiOver2Part4;
  // n can be any integer-valued double here; its remainder by 4 is exact.
  double quarter = std::fmod(n, 4.0);
  if (quarter < 0.0) quarter += 4.0;
  return {TwoSum(third.hi, tail), static_cast<int>(quarter)};
}

// sin(y.hi + y.lo) for |y| <= pi/4 (plus a rounding).
double SinOfReduced(Parts y) {
  const double z = y.hi * y.hi;
  const double tail = y.hi * z * Series(kSinSeries, z);
  // y.lo shifts the angle by less than an ulp; cos(y) ~ 1 - z/2 carries it.
  return y.hi + (y.lo * (1.0 - 0.5 * z) + tail);
}

// cos(y.hi + y.lo) for |y| <= pi/4 (plus a rounding).
double CosOfReduced(Parts y) {
  const Parts square = TwoProduct(y.hi, y.hi);
  const double z = square.hi;
  const double half = 0.5 * z;
  const double head = 1.0 - half;
  // What 1 - z/2 lost to rounding (exact, as 1 > z/2).
  const double head_error = (1.0 - head) - half;
  const double tail = z * z * Series(kCosSeries, z) - (0.5 * square.lo + y.hi * y.lo);
  return head + (head_error + tail);
}

// e^(hi + lo) for |lo| well below an ulp of hi.
double ExpOfParts(double hi, double lo) {
  if (hi != hi) return hi;
  if (hi > kExpOverflow) return kInfinity;
  if (hi < kExpUnderflow) return 0.0;
  const double k = std::round(hi * kInvLn2);
  // Exact: k has at most 11 bits and kLn2Hi 42, and the difference is small.
  const double r_hi = hi - k * kLn2Hi;
  const double r_lo = lo - k * kLn2Lo;
  const double r = r_hi + r_lo;
  const double head = 1.0 + r_hi;
  const double head_error = (1.0 - head) + r_hi;
  const double e_r = head + (head_error + (r_lo + r * r * Series(kExpSeries, r)));
  return std::ldexp(e_r, static_cast<int>(k));
}

// ln x as head and tail, for finite x > 0. Pow multiplies the result by its
// exponent, which would magnify a plain double's rounding up to a thousand
// times.
Parts LogParts(double x) {
  int exponent = 0;
  double m = std::frexp(x, &exponent);
  if (m < kSqrtHalf) {
    m *= 2.0;
    --exponent;
  }
  // ln m = 2 atanh(s) with s = (m - 1) / (m + 1) = f / (2 + f), s worked out
  // to twice a double's precision.
  const double f = m - 1.0;
  const double d_hi = 2.0 + f;
  const double d_lo = f - (d_hi - 2.0);
  const double s_hi = f / d_hi;
  const Parts back = TwoProduct(s_hi, d_hi);
  const double s_lo = (((f - back.hi) - back.lo) - s_hi * d_lo) / d_hi;
  // The cubic term 2s^3/3 is up to 1% of the result, so it too is carried
  // as head and tail; the higher terms are small enough for plain doubles.
  const Parts square = TwoProduct(s_hi, s_hi);
  const Parts cube_head = TwoProduct(s_hi, square.hi);
  const double cube_lo = cube_head.lo + s_hi * square.lo;
  const Parts cubic = TwoProduct(kTwoThirdsHi, cube_head.hi);
  const double cubic_lo = cubic.lo + (kTwoThirdsHi * cube_lo + kTwoThirdsLo * cube_head.hi);
  const double z = square.hi;
  const double higher = cube_head.hi * z * Series(kLogSeries, z);
  const double k = static_cast<double>(exponent);
  const Parts first = TwoSum(k * kLn2Hi, 2.0 * s_hi);
  const Parts second = TwoSum(first.hi, cubic.hi);
  // The series is taken at s_hi; s_lo moves 2 atanh(s) by 2 s_lo / (1 - s^2),
  // which is up to an ulp of the result.
  const double from_s_lo = 2.0 * s_lo / (1.0 - z);
  const double rest = (first.lo + second.lo) + ((from_s_lo + cubic_lo) + (higher + k * kLn2Lo));
  return TwoSum(second.hi, rest);
}

// atan(t.hi + t.lo) for 0 <= t <= 1, as head and tail: the nearest eighth c
// is taken off through atan t = atan c + atan((t - c) / (1 + t c)).
Parts AtanOfUnit(Parts t) {
  const int k = static_cast<int>(std::round(t.hi * 8.0));
  const double c = k * 0.125;
  // Exact: t and c lie within a factor of two of each other (or c is 0).
  const double numerator = t.hi - c;
  const Parts tc = TwoProduct(t.hi, c);
  const double den_hi = 1.0 + tc.hi;
  const double den_lo = (((1.0 - den_hi) + tc.hi) + tc.lo) + t.lo * c;
  const double u_hi = numerator / den_hi;
  const Parts back = TwoProduct(u_hi, den_hi);
  const double u_lo = ((((numerator - back.hi) - back.lo) + t.lo) - u_hi * den_lo) / den_hi;
  const double z = u_hi * u_hi;
  const double tail = u_hi * z * Series(kAtanSeries, z);
  const Parts head = TwoSum(kAtanEighthsHi[k], u_hi);
  return TwoSum(head.hi, head.lo + (kAtanEighthsLo[k] + (u_lo + tail)));
}

// (hi + lo) - a, for a reflected angle such as pi/2 - a.
Parts Reflect(double hi, double lo, Parts a) {
  const Parts head = TwoSum(hi, -a.hi);
  return {head.hi, head.lo + (lo - a.lo)};
}

}  // namespace

double Sin(double x) {
  if (!std::isfinite(x)) return x - x;
  // Keeps the sign of a zero, as the reduction would not.
  if (x == 0.0) return x;
  const ReducedAngle reduced = ReduceQuarterTurns(x);
  switch (reduced.quarter_turns) {
    case 0: return SinOfReduced(reduced.angle);
    case 1: return CosOfReduced(reduced.angle);
    case 2: return -SinOfReduced(reduced.angle);
    default: return -CosOfReduced(reduced.angle);
  }
}

double Cos(double x) {
  if (!std::isfinite(x)) return x - x;
  const ReducedAngle reduced = ReduceQuarterTurns(x);
  switch (reduced.quarter_turns) {
    case 0: return CosOfReduced(reduced.angle);
    case 1: return -SinOfReduced(reduced.angle);
    case 2: return -CosOfReduced(reduced.angle);
    default: return SinOfReduced(reduced.angle);
  }
}

double Exp(double x) { return ExpOfParts(x, 0.0); }

double Log(double x) {
  if (x != x) return x;
  if (x < 0.0) return std::numeric_limits<double>::quiet_NaN();
  if (x == 0.0) return -kInfinity;
  if (std::isinf(x)) return x;
  return LogParts(x).hi;
}

double Pow(double x, double y) {
  if (y == 0.0) return 1.0;
  if (x == 1.0) return 1.0;
  if (x != x || y != y) return x + y;
  bool negate = false;
  if (std::signbit(x)) {
    const bool whole = std::floor(y) == y;
    if (!whole && x != 0.0) return std::numeric_limits<double>::quiet_NaN();
    // Every double of magnitude 2^53 or more is even; infinity counts as even.
    negate = whole && !std::isinf(y) && std::fmod(y, 2.0) != 0.0;
    x = -x;
  }
  double result = 0.0;
  if (x == 0.0) {
    result = y > 0.0 ? 0.0 : kInfinity;
  } else if (std::isinf(x)) {
    result = y > 0.0 ? kInfinity : 0.0;
  } else if (std::isinf(y)) {
    result = x == 1.0 ? 1.0 : ((x > 1.0) == (y > 0.0) ? kInfinity : 0.0);
  } else {
    const Parts log_x = LogParts(x);
    const double estimate = y * log_x.hi;
    if (!(std::fabs(estimate) < 1000.0)) {
      // Far past overflow or underflow either way; y may also be too large
      // to split, so the rough product decides.
      result = ExpOfParts(estimate, 0.0);
    } else {
      const Parts product = TwoProduct(y, log_x.hi);
      const Parts exponent = TwoSum(product.hi, product.lo + y * log_x.lo);
      result = ExpOfParts(exponent.hi, exponent.lo);
    }
  }
  return negate ? -result : result;
}

double Hypot(double x, double y) {
  if (std::isinf(x) || std::isinf(y)) return kInfinity;
  if (x != x || y != y) return x + y;
  double a = std::fabs(x);
  double b = std::fabs(y);
  if (a < b) {
    const double swap = a;
    a = b;
    b = swap;
  }
  if (b == 0.0) return a;
  // Powers of two scale exactly; they keep the squares and their rounding
  // errors (below) away from overflow and underflow.
  double restore = 1.0;
  if (a > 0x1p+300) {
    a *= 0x1p-600;
    b *= 0x1p-600;
    restore = 0x1p+600;
  } else if (a < 0x1p-300) {
    a *= 0x1p+600;
    b *= 0x1p+600;
    restore = 0x1p-600;
  }
  double h = std::sqrt(a * a + b * b);
  // One Newton step on the exact residual a^2 + b^2 - h^2 repairs the
  // rounding of the sum of squares.
  const Parts aa = TwoProduct(a, a);
  const Parts bb = TwoProduct(b, b);
  const Parts hh = TwoProduct(h, h);
  const double residual = ((aa.hi - hh.hi) + bb.hi) + ((aa.lo + bb.lo) - hh.lo);
  h += residual / (2.0 * h);
  return h * restore;
}

double Atan(double x) { return Atan2(x, 1.0); }

double Atan2(double y, double x) {
  if (x != x || y != y) return x + y;
  double ax = std::fabs(x);
  double ay = std::fabs(y);
  if (std::isinf(ax) && std::isinf(ay)) {
    ax = 1.0;
    ay = 1.0;
  }
  // Above the diagonal the angle is pi/2 - atan(x / y), so the ratio is
  // always at most 1.
  const bool steep = ay > ax;
  double big = steep ? ay : ax;
  double small = steep ? ax : ay;
  Parts ratio{0.0, 0.0};
  if (small != 0.0 && !std::isinf(big)) {
    if (big > 0x1p+900) {
      big *= 0x1p-600;
      small *= 0x1p-600;
    } else if (big < 0x1p-500) {
      big *= 0x1p+600;
      small *= 0x1p+600;
    }
    ratio.hi = small / big;
    // Below 2^-30, atan t rounds to t itself, the correctly rounded quotient,
    // and the quotient's remainder could underflow.
    if (ratio.hi >= 0x1p-30) {
      const Parts back = TwoProduct(ratio.hi, big);
      ratio.lo = ((small - back.hi) - back.lo) / big;
    }
  }
  Parts angle = AtanOfUnit(ratio);
  if (steep) angle = Reflect(kPiOver2Hi, kPiOver2Lo, angle);
  if (std::signbit(x)) angle = Reflect(kPiHi, kPiLo, angle);
  const double result = angle.hi + angle.lo;
  return std::signbit(y) ? -result : result;
}

}  // namespace prism::artgen::exact
