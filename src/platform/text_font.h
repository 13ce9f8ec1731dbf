#pragma once
// The text mode's character generator: 256 glyphs of 8 x 16 dots in code
// page 437 order, the top row first, the leftmost dot in bit 7. A real VGA
// keeps these in plane 2; the host loads them from a console font.

#include <array>
#include <cstdint>

namespace prism::platform {

struct TextFont {
  static constexpr int kGlyphHeight = 16;
  std::array<std::array<std::uint8_t, kGlyphHeight>, 256> glyphs{};
};

}  // namespace prism::platform
