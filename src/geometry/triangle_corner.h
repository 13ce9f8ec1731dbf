#pragma once
// A corner of a textured triangle: screen position and texel coordinates.

#include <cstdint>

namespace prism::geometry {

// The texture is 256 x 256 bytes, texel (u, v) at byte u + 256 x v of its
// Segment, so that 16-bit texel arithmetic can never leave it.
inline constexpr std::uint16_t kTextureSide = 256;

struct TriangleCorner {
  std::int16_t x, y;  // screen position
  std::int16_t u, v;  // texel coordinates, normally 4 to 252
};

}  // namespace prism::geometry
