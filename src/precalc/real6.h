#pragma once
// The six-byte binary floating-point number of the precalculation.
//
// Layout, least significant byte first: byte 0 is the exponent biased by 129
// (0 means the value 0, whatever the other bytes hold); bytes 1 to 5 hold 39
// fraction bits, byte 1 the lowest, and bit 7 of byte 5 is the sign. The
// significand has 40 bits with the leading 1 implied:
//   value = (-1)^s x (1 + f / 2^39) x 2^(e - 129).
//
// Every operation rounds its exact result to the nearest 40-bit significand,
// a half going away from zero. Results too small for the format become 0 and
// results too large saturate at the largest magnitude: the generators never
// reach either, and no arithmetic error other than a negative square root is
// ever reported.

#include <array>
#include <compare>
#include <cstdint>

namespace prism::precalc {

class Real6 {
 public:
  using Bytes = std::array<std::uint8_t, 6>;

  static constexpr int kExponentBias = 129;
  static constexpr int kSignificandBits = 40;

  // The value 0.
  constexpr Real6() = default;
  static constexpr Real6 FromBytes(Bytes bytes) {
    Real6 r;
    r.bytes_ = bytes;
    return r;
  }

  // Exact conversions.
  static Real6 FromInt(std::int32_t value);
  static Real6 FromUnsigned(std::uint32_t value);
  // Rounded to the nearest 40-bit significand; for constants and tests.
  static Real6 FromDouble(double value);
  // Exact: 40 bits fit the 53 of a double.
  double ToDouble() const;

  constexpr const Bytes& bytes() const { return bytes_; }
  constexpr std::uint8_t exponent_byte() const { return bytes_[0]; }
  constexpr bool IsZero() const { return bytes_[0] == 0; }
  constexpr bool IsNegative() const { return !IsZero() && (bytes_[5] & 0x80) != 0; }

  // The unbiased exponent and the 40-bit significand with its leading 1, for
  // a value that is not 0: value = significand x 2^(exponent - 39).
  int UnbiasedExponent() const { return int{bytes_[0]} - kExponentBias; }
  std::uint64_t Significand() const;

  // x x 2^n, exact unless the result leaves the range.
  Real6 Scaled(int n) const;
  Real6 Abs() const;

  friend Real6 operator-(Real6 x);
  friend Real6 operator+(Real6 a, Real6 b);
  friend Real6 operator-(Real6 a, Real6 b);
  friend Real6 operator*(Real6 a, Real6 b);
  // A zero divisor saturates to the largest magnitude with the dividend's sign.
  friend Real6 operator/(Real6 a, Real6 b);

  Real6& operator+=(Real6 b) { return *this = *this + b; }
  Real6& operator-=(Real6 b) { return *this = *this - b; }
  Real6& operator*=(Real6 b) { return *this = *this * b; }
  Real6& operator/=(Real6 b) { return *this = *this / b; }

  // By value: every encoding with exponent byte 0 is the same 0.
  friend bool operator==(Real6 a, Real6 b);
  friend std::strong_ordering operator<=>(Real6 a, Real6 b);

 private:
  Bytes bytes_{};
};

// To a 32-bit signed integer: to the nearest, halves away from zero
// (2.5 -> 3, -2.5 -> -3); values beyond the range saturate.
std::int32_t Round(Real6 x);
// Toward zero; values beyond the range saturate.
std::int32_t Trunc(Real6 x);
// The low 32 bits of the integer part (two's complement, wrapping) and the
// fraction part |x| - |integer part| with x's sign; both exact.
std::uint32_t IntegerPartLow32(Real6 x);
Real6 FractionPart(Real6 x);

}  // namespace prism::precalc
