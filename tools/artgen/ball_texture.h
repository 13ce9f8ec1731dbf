#pragma once
// The ball's 64 x 64 texture (values 0 to 36, palette 0000h): the world seen
// in a polished ball, indexed as the renderer indexes it, by the surface
// normal as the viewer sees it (column from left to right, row from top to
// bottom).

#include <array>
#include <cstdint>

namespace prism::artgen {

inline constexpr int kBallTextureSize = 64;
inline constexpr int kBallTextureMax = 36;

using BallTexture = std::array<std::uint8_t, kBallTextureSize * kBallTextureSize>;

BallTexture BuildBallTexture();

}  // namespace prism::artgen
