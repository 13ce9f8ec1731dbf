#pragma once
// The additive glow of the first scene: a 28 x 28 sprite of levels 0 to 15,
// scaled by an intensity and added into a buffer byte by byte.

#include <cstdint>
#include <span>

#include "display/far_address.h"

namespace prism::scenes {

inline constexpr std::uint16_t kGlowSide = 28;

// For each sprite row i and column j: when x + j, as an unsigned 16-bit
// number, is below 320, adds the low 8 bits of sprite[i x 28 + j] x
// intensity to the byte at (y + i) x 320 + x + j from the destination's
// offset, wrapping at 256. There is no clipping in y (callers keep y from 0
// to 172); the address is 16-bit and wraps inside the destination's block.
// Sprite bytes beyond a short sprite count as 0.
void AddGlowSprite(std::int16_t x, std::int16_t y, std::uint16_t intensity, display::FarAddress destination,
                   std::span<const std::uint8_t> sprite);

}  // namespace prism::scenes
