#pragma once
// The bump scene's light: a square around the light's position shaded from
// the slope of a relief, brightest where the slope points straight at it.

#include <cstdint>

#include "platform/segment.h"

namespace prism::scenes {

inline constexpr std::uint16_t kBumpLightSize = 256;

// With h = size div 2, for every row j and column i from 0 to size - 1 whose
// screen point (lx + i, ly + j) lies on the 320 x 200 image, p its offset:
//   gx := relief[p + 1] - relief[p - 1], gy := relief[p + 320] - relief[p - 320];
//   ex := |(i - h) - gx|, ey := |(j - h) - gy|, each then 0 if above h, else
//   h - itself, then halved;
//   output[p] := (output[p] + light_map[ey x h + ex]) mod 256.
// A neighbour outside the relief (above row 0, below row 199, before the
// first byte or after the last) counts as the pixel's own value, so the
// slope there is taken from the one side that exists. Points of the square
// off the screen are skipped.
void BumpLight(std::int16_t lx, std::int16_t ly, const platform::Segment& relief, const platform::Segment& light_map,
               platform::ChunkyBuffer& output, std::uint16_t size = kBumpLightSize);

}  // namespace prism::scenes
