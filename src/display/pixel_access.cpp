#include "display/pixel_access.h"

namespace prism::display {

std::uint16_t PixelBase = 0;

namespace {

// The product and the sums keep their low 16 bits, as the offset register does.
std::uint16_t PixelAddress(std::uint16_t x, std::uint16_t y) {
  return static_cast<std::uint16_t>(PixelBase + y * platform::kChunkyWidth + x);
}

}  // namespace

std::uint8_t GetPixel(const platform::Segment& block, std::uint16_t x, std::uint16_t y) {
  return block[PixelAddress(x, y)];
}

void PutPixel(platform::Segment& block, std::uint16_t x, std::uint16_t y, std::uint8_t colour) {
  block[PixelAddress(x, y)] = colour;
}

}  // namespace prism::display
