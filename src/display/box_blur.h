#pragma once
// The 3 x 3 box filter with a free divisor: a plain blur with 9, a blur that
// also darkens by a tenth each pass with 10.

#include <cstdint>

#include "platform/segment.h"

namespace prism::display {

// Filters the rectangle at (x, y) of the given size: each pixel becomes the
// sum of the 9 source bytes around it, truncating div divisor. Neighbours
// are taken by linear offset (the row wraps into the next one) and offsets
// wrap inside the block, so the full-width filter's reads just before and
// after the image land in the ChunkyBuffer's zeroed tail. With source and
// destination the same block the filter runs in place: pixels to the left
// and above are already replaced, which smears down and to the right.
// Divisors start at 9; a smaller one saturates its quotients at 255, and 0
// leaves the destination as it is.
void BoxBlur(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height,
             const platform::Segment& source, platform::Segment& destination, std::uint8_t divisor);

}  // namespace prism::display
