#include "scenes/add_sprite.h"

namespace prism::scenes {

void AddSprite(std::int16_t x, std::int16_t y, std::span<const std::uint8_t> sprite,
               platform::Segment& destination) {
  for (std::int16_t r = 0; r < kSpriteSide; ++r) {
    const int row = y + r;
    if (row < kSpriteFirstRow || row > kSpriteLastRow) continue;
    for (std::int16_t c = 0; c < kSpriteSide; ++c) {
      const int column = x + c;
      if (column < 0 || column >= platform::kChunkyWidth) continue;
      const std::size_t texel = std::size_t(r) * kSpriteSide + std::size_t(c);
      if (texel >= sprite.size()) continue;
      // Glow bytes wrap at 256 rather than saturate: a dense cluster of
      // balls turns dark at its core.
      const auto offset = static_cast<std::uint16_t>(row * platform::kChunkyWidth + column);
      destination[offset] = static_cast<std::uint8_t>(destination[offset] + sprite[texel]);
    }
  }
}

}  // namespace prism::scenes
