#pragma once
// Single-pixel access for the table generators, through a movable base.

#include <cstdint>

#include "platform/segment.h"

namespace prism::display {

// Added to every address GetPixel and PutPixel form; the generator using them
// sets it to the offset of the buffer it draws into.
extern std::uint16_t PixelBase;

// The byte at PixelBase + y x 320 + x of the block; the address is 16-bit
// and wraps inside the block.
std::uint8_t GetPixel(const platform::Segment& block, std::uint16_t x, std::uint16_t y);
void PutPixel(platform::Segment& block, std::uint16_t x, std::uint16_t y, std::uint8_t colour);

}  // namespace prism::display
