/*
 * Tracks ripple rings in two parallel grids and draws their outlines. A cell's life byte says
 * whether its ring still shows, and its age byte gives the radius. Starting a ring sets both,
 * ageing moves them in opposite directions once a call, and the drawing code takes plain
 * coordinates without looking at the grids.
 */
#include "scenes/ripple_cells.h"

namespace prism::scenes {

void StartRing(CellGrid& life, CellGrid& age, std::uint16_t j, std::uint16_t i) {
  const std::uint16_t cell = static_cast<std::uint16_t>(i * kCellColumns + j);
  // Only the combined index is checked: row 50, column 0 gives 4,000 and is ignored.
  if (cell >= kCellCount) return;
  age[cell] = kRingStartAge;
  life[cell] = kRingStartLife;
}

void AgeCells(std::span<std::uint8_t, kCellCount> life, std::span<std::uint8_t, kCellCount> age) {
  for (std::uint8_t& l : life) {
    if (l != 0) --l;
  }
  for (std::uint8_t& a : age) {
    if (a != kRingAgeLimit) a = static_cast<std::uint8_t>(a + 2);
  }
}

namespace {

void Plot(platform::Segment& buffer, std::int16_t px, std::int16_t py, std::uint8_t colour) {
  buffer[static_cast<std::uint16_t>(py * platform::kChunkyWidth + px)] = colour;
}

}  // namespace

void DrawRing(platform::Segment& buffer, std::int16_t cx, std::int16_t cy, std::int16_t radius, std::uint8_t colour) {
  std::int16_t x = 0;
  std::int16_t y = radius;
  // The sign of d picks the next step: negative keeps y, otherwise y drops by 1. With radius 1, d
  // starts at 1, so y falls to 0 and the loop ends after one pass.
  std::int16_t d = static_cast<std::int16_t>(3 - 2 * radius);
  do {
    Plot(buffer, static_cast<std::int16_t>(cx + x), static_cast<std::int16_t>(cy + y), colour);
    Plot(buffer, static_cast<std::int16_t>(cx - x), static_cast<std::int16_t>(cy + y), colour);
    Plot(buffer, static_cast<std::int16_t>(cx + x), static_cast<std::int16_t>(cy - y), colour);
    Plot(buffer, static_cast<std::int16_t>(cx - x), static_cast<std::int16_t>(cy - y), colour);
    Plot(buffer, static_cast<std::int16_t>(cx + y), static_cast<std::int16_t>(cy + x), colour);
    Plot(buffer, static_cast<std::int16_t>(cx - y), static_cast<std::int16_t>(cy + x), colour);
    Plot(buffer, static_cast<std::int16_t>(cx + y), static_cast<std::int16_t>(cy - x), colour);
    Plot(buffer, static_cast<std::int16_t>(cx - y), static_cast<std::int16_t>(cy - x), colour);
    if (d < 0) {
      d = static_cast<std::int16_t>(d + 4 * x + 6);
    } else {
      // The step toward the centre uses the y just lowered.
      --y;
      d = static_cast<std::int16_t>(d + 4 * x - 4 * y + 10);
    }
    // Both updates of d above need x before this increment.
    ++x;
  } while (x <= y);
}

}  // namespace prism::scenes
