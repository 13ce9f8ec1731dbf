#pragma once
// XM pattern notes into RowCells. A note is either five bytes (note,
// instrument, volume, effect, parameter) or a mask byte with bit 7 set
// followed by only the fields its bits name. Notes are renumbered to octave
// and semitone, the volume column is shifted down by 10h, and the effects
// become CommandCodes.

#include <cstddef>
#include <cstdint>
#include <span>

#include "player/packed_row.h"

namespace prism::player {

// XM note values: 1..96 are C-0..B-7, 97 is key off; 0 and 98..255 name no
// note.
inline constexpr std::uint8_t kXmKeyOff = 97;
// Effect value of a cell whose packed form left the effect byte out.
inline constexpr std::uint8_t kXmNoEffect = 0x7F;

std::uint8_t XmNoteToNoteByte(std::uint8_t xm_note);

// Reads one note from data at `at` into the cell (note, instrument and
// volume converted; command holds the raw effect, parameter the raw
// parameter) and returns the position after it. Data that ends inside the
// note leaves the missing fields empty and returns data.size().
std::size_t ReadXmNote(std::span<const std::uint8_t> data, std::size_t at, RowCell& cell);

// Turns the cell's raw effect and parameter into a CommandCode and its
// parameter. K turns the note into a key off, and C without a volume in
// the cell becomes that volume. speed_only is the MOD-speed-only option.
void ConvertXmCommand(RowCell& cell, bool speed_only);

}  // namespace prism::player
