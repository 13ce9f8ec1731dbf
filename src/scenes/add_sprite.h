#pragma once
// Adding the 28 x 28 glow sprite into the last scene's glow buffer.

#include <cstdint>
#include <span>

#include "platform/segment.h"

namespace prism::scenes {

inline constexpr std::int16_t kSpriteSide = 28;
// The rows of the 150-row glow buffer that the sprite may reach: the blur
// that follows reads a row above and below them.
inline constexpr std::int16_t kSpriteFirstRow = 2;
inline constexpr std::int16_t kSpriteLastRow = 148;

// For r and c from 0 to 27, with X = x + c and Y = y + r: where X lies in 0
// to 319 and Y in 2 to 148, destination[Y x 320 + X] += sprite[r x 28 + c],
// wrapping at 256. Sprite bytes past the end of `sprite` count as 0.
void AddSprite(std::int16_t x, std::int16_t y, std::span<const std::uint8_t> sprite,
               platform::Segment& destination);

}  // namespace prism::scenes
