#include "scenes/glow_sprite.h"

#include "platform/segment.h"

namespace prism::scenes {

void AddGlowSprite(std::int16_t x, std::int16_t y, std::uint16_t intensity, display::FarAddress destination,
                   std::span<const std::uint8_t> sprite) {
  platform::Segment& block = *destination.segment;
  for (std::uint16_t i = 0; i < kGlowSide; ++i) {
    // Row start as real-mode code forms it: 16-bit products and sums.
    const auto row = static_cast<std::uint16_t>(destination.offset + (y + i) * platform::kChunkyWidth);
    for (std::uint16_t j = 0; j < kGlowSide; ++j) {
      // A column left of the screen is a large unsigned number, so one
      // compare clips both sides.
      const auto column = static_cast<std::uint16_t>(x + j);
      if (column >= platform::kChunkyWidth) continue;
      const std::size_t index = std::size_t{i} * kGlowSide + j;
      const std::uint8_t level = index < sprite.size() ? sprite[index] : 0;
      const auto glow = static_cast<std::uint8_t>(level * intensity);
      const auto offset = static_cast<std::uint16_t>(row + column);
      block[offset] = static_cast<std::uint8_t>(block[offset] + glow);
    }
  }
}

}  // namespace prism::scenes
