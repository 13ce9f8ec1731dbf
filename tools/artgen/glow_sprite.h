#pragma once
// The glow sprite: 28 x 28 levels 0 to 15, a soft round spot, 15 at row 13,
// column 13, 0 on the rim and on the whole last row.

#include <array>
#include <cstdint>

namespace prism::artgen {

inline constexpr int kGlowSize = 28;
inline constexpr int kGlowCentre = 13;
inline constexpr int kGlowPeak = 15;

using GlowSprite = std::array<std::uint8_t, kGlowSize * kGlowSize>;

GlowSprite BuildGlowSprite();

}  // namespace prism::artgen
