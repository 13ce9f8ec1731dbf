#pragma once
// The height field of the bump-mapping scene: the built-in picture turned
// into grey levels through its palette and smoothed once.

#include <cstdint>
#include <span>


namespace prism::precalc {

// ReliefMap at offset 500,000 from the built-in picture; leaves the
// picture's palette in WorkPalette.
void BuildReliefMap();

// The same from any 320 x 200 picture and its palette.
void BuildReliefMapFrom(std::span<const std::uint8_t, 64'000> picture, std::span<const std::uint8_t, 768> palette);

}  // namespace prism::precalc
