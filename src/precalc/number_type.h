#pragma once
// The generators are written once over a number type: Real6 with the
// operations of real_functions.h, or double with the standard library. Every
// result is rounded or truncated to an integer before it is stored, and both
// types give every table byte for byte alike; double is the faster one.

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <source_location>

#include "precalc/math_error.h"
#include "precalc/real6.h"
#include "precalc/real_functions.h"

namespace prism::precalc {

enum class NumberType : std::uint8_t { kDouble, kReal6 };

template <typename Real>
struct RealMath;

template <>
struct RealMath<Real6> {
  static Real6 FromInt(std::int32_t v) { return Real6::FromInt(v); }
  static Real6 FromReal6(Real6 v) { return v; }
  static Real6 Pi() { return RealPi(); }
  static Real6 Sqrt(Real6 x, std::source_location caller = std::source_location::current()) {
    return RealSqrt(x, caller);
  }
  static Real6 ArcTan(Real6 x) { return RealArcTan(x); }
  static Real6 Cos(Real6 x) { return RealCos(x); }
  static std::int32_t Round(Real6 x) { return precalc::Round(x); }
  static std::int32_t Trunc(Real6 x) { return precalc::Trunc(x); }
};

template <>
struct RealMath<double> {
  static double FromInt(std::int32_t v) { return v; }
  static double FromReal6(Real6 v) { return v.ToDouble(); }
  static double Pi() { return std::numbers::pi; }
  // The same report as RealSqrt for a negative argument.
  static double Sqrt(double x, std::source_location caller = std::source_location::current()) {
    if (x < 0.0) {
      RaiseMathError(kIllegalFunctionCall, caller);
      return 0.0;
    }
    return std::sqrt(x);
  }
  static double ArcTan(double x) { return std::atan(x); }
  static double Cos(double x) { return std::cos(x); }
  // std::round takes halves away from zero, as the tables need (lrint and
  // nearbyint would take them to even).
  static std::int32_t Round(double x) { return Saturate(std::round(x)); }
  static std::int32_t Trunc(double x) { return Saturate(std::trunc(x)); }

 private:
  // Converting an out-of-range double to an integer is undefined; Real6
  // saturates, and so does this.
  static std::int32_t Saturate(double whole) {
    if (!(whole >= static_cast<double>(std::numeric_limits<std::int32_t>::min()))) {
      return std::numeric_limits<std::int32_t>::min();
    }
    if (whole > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
      return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(whole);
  }
};

// The low 8 bits of a rounded 32-bit result: -1 is stored as 255 and 3256 as
// 184. Through unsigned, never by casting a negative value to a byte.
inline std::uint8_t LowByte(std::int32_t v) {
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) & 0xFFu);
}

}  // namespace prism::precalc
