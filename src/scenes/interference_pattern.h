#pragma once
// The interference scene's pattern: a sum of eleven waves over the screen,
// cut at bit 7 into black and white and added into the accumulation buffer.

#include <cstdint>

#include "platform/segment.h"

namespace prism::scenes {

// What a hit adds to the accumulation byte.
inline constexpr std::uint8_t kInterferenceHit = 26;

// For every row y from 0 to 199 and column x from 1 to 320:
//   s := A[x + y] + A[p] + B[y] + A[x] + B[y + p] + A[p + x] + A[y] + B[p]
//        + B[x + y] + A[y + p] + B[p + x]
// with A and B the sine and cosine WaveTables; if bit 7 of the low byte of s
// is set, 26 is added to the accumulation byte at y x 320 + x - 1, wrapping
// at 256. The scene's p swings between 3 and 201, so no index passes 521; a
// p above 1,040 would read past the tables and adds nothing.
void AddInterferencePattern(platform::ChunkyBuffer& accumulation, std::uint16_t p);

}  // namespace prism::scenes
