#pragma once
// A channel's pan from its ChannelSide setting: left and right channels sit
// spread away from the centre, and a setting with bit 20h is an explicit pan
// n (0..15) that the spread does not move.

#include <cstdint>

namespace prism::player {

struct SidePan {
  std::uint8_t pan;       // 0..255
  std::uint8_t position;  // the card's pan position, 0..15
};

// (side - 1) x spread + 128 as a signed 8 by 8-bit product in 16 bits; the
// pan is its low 8 bits and the card position that pan shifted right by 4
// (so spread -128 puts a left channel at 0, not at position 16). A side
// above 2 without bit 20h counts as the centre.
SidePan PanOfSide(std::uint8_t side, std::int8_t spread);

}  // namespace prism::player
