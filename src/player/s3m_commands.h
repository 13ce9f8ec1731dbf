#pragma once
// S3M effects into CommandCodes. S3M keeps one parameter memory per channel
// for all its effects, and D, E and F decide their kind (plain, fine,
// extra fine) by the last non-zero parameter rather than by the one in the
// cell, so the conversion needs that memory too.

#include <array>
#include <cstdint>

#include "player/packed_row.h"
#include "player/song_limits.h"

namespace prism::player {

// Per stored channel, the last non-zero parameter met while converting, in
// the order in which the patterns are stored in the file.
extern std::array<std::uint8_t, kMaxChannels> ConversionMemory;
void ClearConversionMemory();

// Letter indices as the unpacked cell holds them (A = 0); 7Fh is none.
inline constexpr std::uint8_t kS3mLetterCount = 26;
constexpr std::uint8_t S3mLetter(char letter) { return static_cast<std::uint8_t>(letter - 'A'); }

// Converts one cell in place: its command holds the letter index on entry
// and a CommandCode on return.
void ConvertS3mCommand(std::uint8_t channel, RowCell& cell);
// The whole RowBuffer, before it is packed.
void ConvertS3mRow();

}  // namespace prism::player
