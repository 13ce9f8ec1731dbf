#include "geometry/trig_tables.h"

#include <cmath>
#include <numbers>

namespace prism::geometry {

std::array<std::int16_t, kTrigTableEntries> SinTable{};
std::array<std::int16_t, kTrigTableEntries> CosTable{};
std::int16_t TrigScale = 1'000;

namespace {
constexpr double kTableMagnitude = 1'000.0;

// Round of the real arithmetic: to the nearest integer, halves away from
// zero. std::lrint would round halves to even.
std::int32_t RoundHalfAway(double value) {
  return static_cast<std::int32_t>(value < 0.0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}
}  // namespace

// Computed in double precision. The six-byte reals of the precalculation give
// the same 722 values: no entry lies within 0.004 of a rounding boundary, far
// beyond the difference between the two precisions. Switching to them means
// replacing the body of this function alone.
std::int16_t ScaledTrigValue(std::uint16_t degrees, TrigFunction function) {
  const double radians = 2.0 * degrees * std::numbers::pi / 360.0;
  const double value = function == TrigFunction::kSine ? std::sin(radians) : std::cos(radians);
  return static_cast<std::int16_t>(RoundHalfAway(value * kTableMagnitude));
}

void BuildTrigTables() {
  for (std::uint16_t i = 0; i < kTrigTableEntries; ++i) {
    SinTable[i] = ScaledTrigValue(i, TrigFunction::kSine);
    CosTable[i] = ScaledTrigValue(i, TrigFunction::kCosine);
  }
}

}  // namespace prism::geometry
