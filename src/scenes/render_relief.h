#pragma once
// The embossed picture seen as a landscape at a slant: every sample stands as
// a short column whose height and colour follow its level, drawn from the
// back to the front so that nearer columns hide farther ones.

#include <cstdint>

#include "display/far_address.h"
#include "platform/segment.h"

namespace prism::scenes {

inline constexpr std::uint16_t kReliefRows = 165;
inline constexpr std::uint16_t kReliefColumns = 159;
// The relief buffer's background, the level a flat emboss (128) turns into.
inline constexpr std::uint8_t kReliefBackground = 129;

// For r from 0 to 164 and j from 0 to 158: s := the source byte at linear
// offset 3,364 + 319 r + j (a window that moves one pixel left on every row);
// h := (s + 1) mod 256; the 2 x 7 block of columns 318 - 2j and 319 - 2j and
// rows top to top + 6, top = 35 + r - h div 4, is filled with h. A block that
// reaches above row 0 or below row 199 is clipped to the image.
void RenderRelief(display::ConstFarAddress source, platform::ChunkyBuffer& relief);

}  // namespace prism::scenes
