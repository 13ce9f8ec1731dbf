#pragma once
// The ripple relief's rings: a coarse grid of cells, each of which may carry
// one ring that grows and fades as the cell ages, and the midpoint circle
// that draws a ring.

#include <array>
#include <cstdint>
#include <span>

#include "platform/segment.h"

namespace prism::scenes {

inline constexpr std::uint16_t kCellColumns = 80;
inline constexpr std::uint16_t kCellRows = 50;
inline constexpr std::uint16_t kCellCount = kCellColumns * kCellRows;
// A cell's centre is its column and row times this, in pixels.
inline constexpr std::uint16_t kCellPixels = 4;
// A new ring: radius 1, alive for 20 frames.
inline constexpr std::uint8_t kRingStartAge = 1;
inline constexpr std::uint8_t kRingStartLife = 20;
// The age that stops counting: a ring's radius never passes it.
inline constexpr std::uint8_t kRingAgeLimit = 253;

// Cell (j, i) at i x 80 + j. A cell whose life is above 0 carries a live
// ring whose radius is its age.
using CellGrid = std::array<std::uint8_t, kCellCount>;

// Starts (or restarts) a ring at cell (j, i): age 1, life 20.
void StartRing(CellGrid& life, CellGrid& age, std::uint16_t j, std::uint16_t i);

// Every non-zero life byte goes down by 1; every age byte that is not 253
// goes up by 2, wrapping at 256. Live rings start at odd ages and stop at
// 253; the even ages of cells never hit simply run round.
void AgeCells(std::span<std::uint8_t, kCellCount> life, std::span<std::uint8_t, kCellCount> age);

// The outline of a circle by the midpoint method, eight points per step in
// the order (x, y), (-x, y), (x, -y), (-x, -y), (y, x), (-y, x), (y, -x),
// (-y, -x) about (cx, cy), each at byte py x 320 + px of the buffer's block
// (16-bit, so a point off the image lands elsewhere in the block, never
// outside it).
void DrawRing(platform::Segment& buffer, std::int16_t cx, std::int16_t cy, std::int16_t radius, std::uint8_t colour);

}  // namespace prism::scenes
