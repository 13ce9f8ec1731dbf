#pragma once
// The colour-split presentation: a run of 320-byte source rows copied into a
// page so that each screen line shows one component of one row. Screen line
// L from the destination offset shows source row L div 2, component L mod 3
// (red, green, blue), as the level plus the component's ramp base; three
// source rows make a group of six lines.

#include <cstdint>

#include "display/far_address.h"

namespace prism::display {

// Shows 3 x count source rows from `source` on 6 x count lines of the page at
// destination_segment (A000h or A7D0h), from byte offset destination_offset
// (a multiple of 80), through PrimaryTables.
void PresentSplit(ConstFarAddress source, std::uint16_t destination_segment, std::uint16_t destination_offset,
                  std::uint16_t count);

// As PresentSplit, with each level moved from source A's level (primary
// tables) toward source B's level at the same position (secondary tables) by
// at most `step`.
void PresentSplitMorph(ConstFarAddress source_a, ConstFarAddress source_b, std::uint16_t destination_segment,
                       std::uint16_t destination_offset, std::uint16_t count, std::uint8_t step);

// One level of the morph: a moved toward b by step, stopping at b.
std::uint8_t MorphLevel(std::uint8_t a, std::uint8_t b, std::uint8_t step);

}  // namespace prism::display
