#pragma once
// The per-pixel texture lookup of the tunnel, the disc, the petals and the
// glowing balls: two screen tables give each pixel a texture column (its
// angle) and a texture row (its depth), and the texture gives the colour.

#include <cstdint>

#include "platform/segment.h"

namespace prism::scenes {

// 150 rows of 320 pixels: all that the scenes' 48,000-byte copies of the
// screen tables hold.
inline constexpr std::uint16_t kPolarMapPixels = 48'000;
inline constexpr std::uint16_t kPolarMapRows = 150;

// For each pixel i from 0 to 47,999, with u = (angle[i] + angle_offset) mod
// 256 and v = (depth[i] + depth_offset) mod 256:
//   destination[i] := texture[(v x stride + u) mod 65,536].
// Stride 256 maps the texture straight, 257 shears it by one texel per row
// (rings become a spiral), values near 255 shear the other way. The index is
// 16-bit, so a large stride wraps round the texture instead of leaving it.
void PolarTextureMap(const platform::Segment& angle, const platform::Segment& depth, const platform::Segment& texture,
                     platform::Segment& destination, std::uint16_t stride, std::uint8_t angle_offset,
                     std::uint8_t depth_offset);

}  // namespace prism::scenes
