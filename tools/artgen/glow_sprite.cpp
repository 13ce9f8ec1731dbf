#include "glow_sprite.h"

#include <algorithm>
#include <cmath>

namespace prism::artgen {
namespace {

// The sprite is added to 320 x 200 images, whose pixels are 1.2 times taller
// than wide on screen: squeezing the spot's rows by that much keeps it round.
constexpr double kRowAspect = 1.2;
// Just inside the first column and row that must stay 0 (column 0 or 27 is
// 13 or 14 from the centre).
constexpr double kRadius = 12.9;

}  // namespace

GlowSprite BuildGlowSprite() {
  GlowSprite sprite{};
  for (int row = 0; row < kGlowSize; ++row) {
    for (int column = 0; column < kGlowSize; ++column) {
      const bool rim = row == 0 || column == 0 || row == kGlowSize - 1 || column == kGlowSize - 1;
      if (rim) continue;
      const double dx = column - kGlowCentre;
      const double dy = (row - kGlowCentre) * kRowAspect;
      const double r = std::sqrt(dx * dx + dy * dy) / kRadius;
      if (r >= 1.0) continue;
      // A broad bright body with a soft shoulder: the glowing balls push
      // the plasma's depth by these levels, so a wide plateau opens a wide
      // window onto the brighter rows, where a narrow peak would only
      // dimple the texture.
      const double fall = 1.0 - r * r;
      const double level = kGlowPeak * (0.35 * fall * fall + 0.65 * std::sqrt(fall));
      sprite[static_cast<std::size_t>(row * kGlowSize + column)] =
          static_cast<std::uint8_t>(std::clamp(std::lround(level), 0L, static_cast<long>(kGlowPeak)));
    }
  }
  return sprite;
}

}  // namespace prism::artgen
