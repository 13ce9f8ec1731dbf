#pragma once
// The emboss filter of the two relief scenes: each pixel becomes 128 plus
// the difference between a neighbour a few pixels away and itself, so flat
// areas turn mid-grey and edges facing the neighbour stand out light or dark.

#include <array>
#include <cstdint>

#include "display/far_address.h"

namespace prism::scenes {

inline constexpr std::uint16_t kEmbossDirectionCount = 256;

// Offsets of the neighbour, one step of pi / 32 apart round a circle of
// radius 3. Entry 20 is (3, -1), entry 0 is (0, 3).
struct EmbossDirectionTables {
  // Entry k: Round(3 x sin(k x pi / 32)).
  std::array<std::int16_t, kEmbossDirectionCount> x;
  // Entry k: Round(3 x cos(k x pi / 32)).
  std::array<std::int16_t, kEmbossDirectionCount> y;
};

extern EmbossDirectionTables EmbossDirections;

// Built again by each relief scene when it starts.
void BuildEmbossDirections();

// The ripple relief embosses these rows; the interference relief its own.
inline constexpr std::uint16_t kEmbossFirstRow = 1;
inline constexpr std::uint16_t kEmbossLastRow = 197;

// For rows first_row to last_row and columns 0 to 319, with a the source
// byte at y x 320 + x and b the source byte at (y + oy) x 320 + (x + ox),
// (ox, oy) = entry k of EmbossDirections: stores 128 + b - a at the same
// offset of the destination, with 254 for anything above 253 and 0 for
// anything below 1. The neighbour is found by linear offset, so x + ox past
// a row's end continues on the next row; offsets are 16-bit and wrap inside
// the source's block. Rows outside the range are not written.
void Emboss(display::ConstFarAddress source, display::FarAddress destination, std::uint8_t k,
            std::uint16_t first_row = kEmbossFirstRow, std::uint16_t last_row = kEmbossLastRow);

// One emboss value from the pixel a and its neighbour b.
std::uint8_t EmbossLevel(std::uint8_t a, std::uint8_t b);

}  // namespace prism::scenes
