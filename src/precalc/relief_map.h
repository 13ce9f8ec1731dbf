#pragma once
// The height field of the bump-mapping scene: the built-in picture turned
// into grey levels through its palette and smoothed once.

#include <cstdint>
#include <span>

#include "display/palette.h"

namespace prism::precalc {

// ReliefMap at offset 500,000 from a 320 x 200 picture and its palette;
// leaves the palette in WorkPalette.
void BuildReliefMapFrom(std::span<const std::uint8_t, 64'000> picture, const display::Palette& palette);

}  // namespace prism::precalc
