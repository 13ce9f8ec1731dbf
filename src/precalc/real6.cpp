/*
 * Does floating-point arithmetic in integers on six-byte numbers: byte 0 holds the biased
 * exponent, bytes 1 to 5 the fraction, lowest byte first, with the sign in the top bit of byte 5.
 * Arithmetic splits its operands into sign, exponent and 40-bit significand, forms an exact or
 * cut-off result in up to 128 bits, and hands it to one packing step that rounds, turns underflow
 * into 0 and overflow into the largest value. Zero has no leading one to restore, so the
 * operations deal with it before they unpack.
 */
#include "precalc/real6.h"

#include <bit>
#include <cmath>
#include <limits>

namespace prism::precalc {

namespace {

// Products of two significands take up to 80 bits and the shifted dividend 82, more than 64 bits
// can hold.
__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t kLeadingOne = std::uint64_t{1} << 39;
constexpr std::uint64_t kFractionMask = kLeadingOne - 1;
constexpr std::uint64_t kSignificandLimit = std::uint64_t{1} << 40;
constexpr std::uint8_t kSignBit = 0x80;

// Addition and subtraction line both significands up 23 bits above their
// lowest bit, so that the smaller one keeps enough bits for the rounding.
constexpr int kGuardBits = 23;
// Division forms at least 41 quotient bits: 40 to keep and one to round by.
constexpr int kQuotientShift = 42;

// Counts from 0, so m = 1 gives 0. For m = 0 it would give -1, which is why Pack returns before
// calling it.
int HighestBit(Wide m) {
  const auto high = static_cast<std::uint64_t>(m >> 64);
  if (high != 0) return 64 + std::bit_width(high) - 1;
  return std::bit_width(static_cast<std::uint64_t>(m)) - 1;
}

// Expects biased in 1 to 255. The leading one is masked off because Significand puts it back, and
// its place in byte 5 is used for the sign.
Real6 Encode(bool negative, int biased, std::uint64_t significand) {
  Real6::Bytes b{};
  b[0] = static_cast<std::uint8_t>(biased);
  const std::uint64_t fraction = significand & kFractionMask;
  for (int i = 0; i < 5; ++i) b[1 + i] = static_cast<std::uint8_t>((fraction >> (8 * i)) & 0xFF);
  if (negative) b[5] = static_cast<std::uint8_t>(b[5] | kSignBit);
  return Real6::FromBytes(b);
}

Real6 Largest(bool negative) { return Encode(negative, 255, kSignificandLimit - 1); }

// The value m x 2^exp2, where m is the exact result cut off (not rounded)
// at this scale, rounded to 40 bits. Cutting off keeps the bit just below the
// kept ones exact, and that bit alone decides a round half away from zero.
Real6 Pack(bool negative, int exp2, Wide m) {
  if (m == 0) return Real6{};
  const int top = HighestBit(m);
  std::uint64_t significand = 0;
  int exponent = exp2 + top;
  if (top > 39) {
    const int shift = top - 39;
    const auto half = static_cast<std::uint64_t>((m >> (shift - 1)) & 1);
    significand = static_cast<std::uint64_t>(m >> shift) + half;
    // Rounding up 1.111...1 carries into a new leading bit.
    if (significand == kSignificandLimit) {
      significand >>= 1;
      ++exponent;
    }
  } else {
    // Forty bits or fewer need no rounding: the integer 10 has top = 3 and moves up 36 places.
    significand = static_cast<std::uint64_t>(m) << (39 - top);
  }
  const int biased = exponent + Real6::kExponentBias;
  // Tested only after rounding, since a carry can raise the exponent into or out of the range.
  // There are no denormal values: anything too small becomes 0.
  if (biased < 1) return Real6{};
  if (biased > 255) return Largest(negative);
  return Encode(negative, biased, significand);
}

// A nonzero number taken apart: its magnitude is significand x 2^(exponent - 39), with bit 39 of
// the significand set.
struct Parts {
  bool negative;
  int exponent;
  std::uint64_t significand;
};

Parts Unpack(Real6 x) { return {x.IsNegative(), x.UnbiasedExponent(), x.Significand()}; }

// |a| < |b| for two values that are not 0.
bool MagnitudeBelow(const Parts& a, const Parts& b) {
  // The exponent decides first, which works because both significands have their leading one at
  // bit 39.
  if (a.exponent != b.exponent) return a.exponent < b.exponent;
  return a.significand < b.significand;
}

Real6 AddSigned(Real6 a, Real6 b) {
  if (b.IsZero()) return a;
  if (a.IsZero()) return b;
  Parts big = Unpack(a);
  Parts small = Unpack(b);
  if (MagnitudeBelow(big, small)) std::swap(big, small);

  const int distance = big.exponent - small.exponent;
  // Forty bits raised by 23 end at bit 62, so both operands fit in 64 bits.
  const std::uint64_t aligned_big = big.significand << kGuardBits;
  const std::uint64_t raised_small = small.significand << kGuardBits;
  std::uint64_t aligned_small = 0;
  bool lost_bits = false;
  // Shifting a 64-bit value by 64 or more is undefined, and by then nothing of the smaller operand
  // would be left.
  if (distance >= 64) {
    lost_bits = true;
  } else {
    aligned_small = raised_small >> distance;
    lost_bits = distance > 0 && (raised_small & ((std::uint64_t{1} << distance) - 1)) != 0;
  }

  Wide m = 0;
  if (big.negative == small.negative) {
    // Lost bits need no correction here: dropping them already gives the floor of the sum.
    m = Wide{aligned_big} + aligned_small;
  } else {
    // The exact difference lies just below big - small when bits of small
    // were cut off: its floor at this scale is one less.
    m = Wide{aligned_big} - aligned_small - (lost_bits ? 1 : 0);
  }
  return Pack(big.negative, big.exponent - 39 - kGuardBits, m);
}

}  // namespace

// The mask removes the sign bit from byte 5 before the leading one takes its place. The result
// means nothing for zero.
std::uint64_t Real6::Significand() const {
  std::uint64_t fraction = 0;
  for (int i = 4; i >= 0; --i) fraction = (fraction << 8) | bytes_[1 + i];
  return (fraction & kFractionMask) | kLeadingOne;
}

Real6 Real6::FromInt(std::int32_t value) {
  const bool negative = value < 0;
  // Through 64 bits, so that -2^31 has a magnitude.
  const std::int64_t wide = value;
  return Pack(negative, 0, static_cast<std::uint64_t>(negative ? -wide : wide));
}

// Thirty-two bits fit in the forty kept, so this is exact; RandomUnit relies on that.
Real6 Real6::FromUnsigned(std::uint32_t value) { return Pack(false, 0, value); }

Real6 Real6::FromDouble(double value) {
  // NaN has no counterpart in this format and becomes 0; infinities become the largest value of
  // their sign.
  if (value == 0.0 || std::isnan(value)) return Real6{};
  const bool negative = std::signbit(value);
  if (std::isinf(value)) return Largest(negative);
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);
  // All 53 bits of the double as an integer: exact.
  const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  // For 1.0, frexp gives 0.5 and exponent 1, so m is 2^52 and the scale is 1 - 53 = -52.
  return Pack(negative, exponent - 53, m);
}

double Real6::ToDouble() const {
  if (IsZero()) return 0.0;
  const double magnitude = std::ldexp(static_cast<double>(Significand()), UnbiasedExponent() - 39);
  return IsNegative() ? -magnitude : magnitude;
}

Real6 Real6::Scaled(int n) const {
  if (IsZero()) return *this;
  // Only the exponent moves, so no bits are lost, but Pack still catches a result out of range.
  return Pack(IsNegative(), UnbiasedExponent() - 39 + n, Significand());
}

Real6 Real6::Abs() const {
  Real6 r = *this;
  r.bytes_[5] = static_cast<std::uint8_t>(r.bytes_[5] & ~kSignBit);
  return r;
}

Real6 operator-(Real6 x) {
  if (x.IsZero()) return x;
  x.bytes_[5] = static_cast<std::uint8_t>(x.bytes_[5] ^ kSignBit);
  return x;
}

Real6 operator+(Real6 a, Real6 b) { return AddSigned(a, b); }

Real6 operator-(Real6 a, Real6 b) { return AddSigned(a, -b); }

Real6 operator*(Real6 a, Real6 b) {
  if (a.IsZero() || b.IsZero()) return Real6{};
  const Parts pa = Unpack(a);
  const Parts pb = Unpack(b);
  const Wide m = Wide{pa.significand} * pb.significand;
  return Pack(pa.negative != pb.negative, pa.exponent - 39 + pb.exponent - 39, m);
}

Real6 operator/(Real6 a, Real6 b) {
  // Tested before a, so 0 / 0 gives the largest value too.
  if (b.IsZero()) return Largest(a.IsNegative());
  if (a.IsZero()) return Real6{};
  const Parts pa = Unpack(a);
  const Parts pb = Unpack(b);
  // The significands' ratio lies between 1/2 and 2, so the quotient has 42 or 43 bits. For 1 / 3
  // it is 2^43 / 3 cut off, and Pack rounds by the bit below the forty it keeps.
  const Wide m = (Wide{pa.significand} << kQuotientShift) / pb.significand;
  return Pack(pa.negative != pb.negative, pa.exponent - pb.exponent - kQuotientShift, m);
}

// Going through the ordering makes two zeros equal whatever their other bytes hold.
bool operator==(Real6 a, Real6 b) { return (a <=> b) == 0; }

std::strong_ordering operator<=>(Real6 a, Real6 b) {
  if (a.IsZero() && b.IsZero()) return std::strong_ordering::equal;
  if (a.IsZero()) return b.IsNegative() ? std::strong_ordering::greater : std::strong_ordering::less;
  if (b.IsZero()) return a.IsNegative() ? std::strong_ordering::less : std::strong_ordering::greater;
  if (a.IsNegative() != b.IsNegative()) {
    return a.IsNegative() ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  const Parts pa = Unpack(a);
  const Parts pb = Unpack(b);
  std::strong_ordering magnitude = pa.exponent <=> pb.exponent;
  if (magnitude == 0) magnitude = pa.significand <=> pb.significand;
  if (!pa.negative) return magnitude;
  // Of two negative values the one with the larger magnitude is the smaller: -3 sorts before -2.
  return 0 <=> magnitude;
}

namespace {

std::int32_t Saturated(bool negative) {
  return negative ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
}

// A magnitude below 2^32 with its sign, into the 32-bit range.
std::int32_t Signed(bool negative, std::uint64_t magnitude) {
  constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int32_t>::max();
  if (!negative) return magnitude > kMaxPositive ? Saturated(false) : static_cast<std::int32_t>(magnitude);
  // The negative side reaches one further, so a magnitude of 2^31 is still in range.
  if (magnitude > kMaxPositive + 1) return Saturated(true);
  return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
}

}  // namespace

std::int32_t Round(Real6 x) {
  if (x.IsZero()) return 0;
  const int exponent = x.UnbiasedExponent();
  // Below 0.5 in magnitude.
  if (exponent < -1) return 0;
  if (exponent >= 31) return Saturated(x.IsNegative());
  // For 203.5 the exponent is 7 and the shift 32: bit 31 is set, so 203 becomes 204, and -203.5
  // becomes -204. From 0.5 up to 1 the shift is 40, leaving 0 plus the half bit, which is 1.
  const int shift = 39 - exponent;
  const std::uint64_t significand = x.Significand();
  const std::uint64_t half = (significand >> (shift - 1)) & 1;
  return Signed(x.IsNegative(), (significand >> shift) + half);
}

std::int32_t Trunc(Real6 x) {
  if (x.IsZero()) return 0;
  const int exponent = x.UnbiasedExponent();
  if (exponent < 0) return 0;
  if (exponent >= 31) return Saturated(x.IsNegative());
  return Signed(x.IsNegative(), x.Significand() >> (39 - exponent));
}

// Wraps where Trunc saturates: 2^32 + 5 gives 5, and -1 gives FFFFFFFFh.
std::uint32_t IntegerPartLow32(Real6 x) {
  if (x.IsZero()) return 0;
  const int exponent = x.UnbiasedExponent();
  if (exponent < 0) return 0;
  std::uint64_t magnitude = 0;
  if (exponent <= 39) {
    magnitude = x.Significand() >> (39 - exponent);
  } else if (exponent - 39 < 64) {
    magnitude = x.Significand() << (exponent - 39);
  }
  const auto low = static_cast<std::uint32_t>(magnitude & 0xFFFFFFFFu);
  // Two's complement of the magnitude, wrapping at 32 bits.
  return x.IsNegative() ? static_cast<std::uint32_t>(0u - low) : low;
}

Real6 FractionPart(Real6 x) {
  if (x.IsZero()) return x;
  const int exponent = x.UnbiasedExponent();
  if (exponent < 0) return x;
  if (exponent >= 39) return Real6{};
  // Keeps the bits below the binary point. For -2.75 the exponent is 1, the low 38 bits hold 0.75,
  // and the result is -0.75 because the sign is kept.
  const std::uint64_t fraction = x.Significand() & ((std::uint64_t{1} << (39 - exponent)) - 1);
  return Pack(x.IsNegative(), exponent - 39, fraction);
}

}  // namespace prism::precalc
