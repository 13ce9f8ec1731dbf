#pragma once
// The three rotations that ProjectPoint and the object transform share: about
// x by a, about z by b, about y by c, in that order. Every product is divided
// by the trig scale on its own, truncating toward zero, before the terms are
// added, so a result carries up to two units of rounding per term; the exact
// pixels of every picture depend on keeping it that way.

#include <cstdint>

#include "geometry/word_arithmetic.h"

namespace prism::geometry {

// Sines and cosines of the three angles, as read from one pair of tables.
struct RotationTrig {
  std::int16_t sin_a, cos_a, sin_b, cos_b, sin_c, cos_c;
};

struct RotatedPoint {
  std::int16_t x3, y2, z3;
};

// value x trig / scale: a 16 x 16 -> 32-bit product, a truncating division,
// the quotient held in 16 bits.
constexpr std::int16_t ScaleByTrig(std::int16_t value, std::int16_t trig, std::int16_t scale) {
  return Low16((std::int32_t{value} * trig) / scale);
}

constexpr RotatedPoint RotatePoint(std::int16_t x, std::int16_t y, std::int16_t z, const RotationTrig& t,
                                   std::int16_t scale) {
  const std::int16_t y1 = Sub16(ScaleByTrig(y, t.cos_a, scale), ScaleByTrig(z, t.sin_a, scale));
  const std::int16_t z1 = Add16(ScaleByTrig(y, t.sin_a, scale), ScaleByTrig(z, t.cos_a, scale));
  const std::int16_t x2 = Sub16(ScaleByTrig(x, t.cos_b, scale), ScaleByTrig(y1, t.sin_b, scale));
  const std::int16_t y2 = Add16(ScaleByTrig(x, t.sin_b, scale), ScaleByTrig(y1, t.cos_b, scale));
  const std::int16_t z3 = Sub16(ScaleByTrig(z1, t.cos_c, scale), ScaleByTrig(x2, t.sin_c, scale));
  const std::int16_t x3 = Add16(ScaleByTrig(x2, t.cos_c, scale), ScaleByTrig(z1, t.sin_c, scale));
  return {x3, y2, z3};
}

// The parallel projection: a signed 32-bit product divided by a negative
// divisor, truncating toward zero (an arithmetic shift would round toward
// minus infinity and move points by a pixel).
constexpr std::int16_t ProjectCoordinate(std::int16_t origin, std::int16_t coordinate, std::int16_t scale,
                                         std::int32_t divisor) {
  return Add16(origin, Low16((std::int32_t{coordinate} * scale) / divisor));
}

}  // namespace prism::geometry
