#pragma once
// The object vertex transform: the rotations of ProjectPoint on the stored
// tables, projected with the divisor -255.

#include <cstdint>
#include <span>

#include "geometry/object_workspace.h"

namespace prism::geometry {

namespace object_transform {
// The object transform's own copy of the trig scale, 1,000 like the other.
extern std::int16_t TrigScale;
}  // namespace object_transform

// source: vertex records (x, y, z as little-endian words); destination: one
// ScreenVertex per vertex. count is bounded by both; a, b, c are 0 to 359.
void TransformVertices(std::span<const std::uint8_t> source, std::span<ScreenVertex> destination, std::int16_t cx,
                       std::int16_t cy, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::int16_t scale,
                       std::uint16_t count);

}  // namespace prism::geometry
