#pragma once
// The scenes' view of the music: the order position, the row, and a beat
// clock that counts the row changes a scene observes.

#include <cstdint>

namespace prism::runtime {

// Set to 0 by a scene that paces itself by rows when it starts.
extern std::uint16_t RowChangeCount;
// The last row CountRowChanges saw; never reset, so it carries from scene to
// scene.
extern std::uint8_t LastRowSeen;

// The player's order position, low 8 bits.
std::uint8_t CurrentOrder();
// The pattern row the player started last.
std::uint8_t CurrentRow();
// Counts one change whenever the row differs from the one seen last and
// returns the low 8 bits of RowChangeCount. Rows that pass entirely between
// two calls are not counted.
std::uint8_t CountRowChanges();

}  // namespace prism::runtime
