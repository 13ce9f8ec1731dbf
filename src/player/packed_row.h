#pragma once
// The stored form of pattern rows. A row is a run of cells in ascending
// channel order ended by a zero byte; a cell is a header byte (channel in
// bits 0..4, 20h note and instrument follow, 40h a command byte follows, 80h
// a volume byte follows) and its data. An empty row costs one byte and a
// zero parameter costs nothing, which keeps whole songs small.

#include <array>
#include <cstdint>

#include "player/song_limits.h"

namespace prism::player {

inline constexpr std::uint8_t kNoNote = 0xFF;
inline constexpr std::uint8_t kNoteOff = 0xFE;
inline constexpr std::uint8_t kNoInstrument = 0xFF;
inline constexpr std::uint8_t kNoVolume = 0xFF;

// One decoded cell, five bytes in this order.
struct RowCell {
  std::uint8_t note = kNoNote;  // high nibble octave, low nibble semitone 0..11
  std::uint8_t instrument = kNoInstrument;
  std::uint8_t command = 0x7F;  // a CommandCode, 7Fh none
  std::uint8_t parameter = 0;
  std::uint8_t volume = kNoVolume;

  bool IsEmpty() const { return *this == RowCell{}; }
  friend bool operator==(const RowCell&, const RowCell&) = default;
};
static_assert(sizeof(RowCell) == 5);

// Cell header bits.
inline constexpr std::uint8_t kCellChannelMask = 0x1F;
inline constexpr std::uint8_t kCellNoteFollows = 0x20;
inline constexpr std::uint8_t kCellCommandFollows = 0x40;
inline constexpr std::uint8_t kCellVolumeFollows = 0x80;
// Command byte bit 7: a (non-zero) parameter byte follows.
inline constexpr std::uint8_t kCommandParameterFollows = 0x80;

// The longest row: 32 cells of header, note, instrument, command, parameter
// and volume, and the terminating zero.
inline constexpr std::uint16_t kMaxPackedRowBytes = kMaxChannels * 6 + 1;

// The row a loader builds and playback decodes into, by stored channel.
extern std::array<RowCell, kMaxChannels> RowBuffer;

// Appends the RowBuffer as one packed row to the PatternBlock, counts its
// bytes in PatternBytes, raises PlayedChannelCount and empties the
// RowBuffer. False when the song's data would pass its limit (load result
// 3); the RowBuffer is emptied all the same. A loader that fills only the
// first `channels` cells (and keeps the rest empty) says so, and the rest
// are not looked at: a 4-channel song's rows then cost an eighth.
[[nodiscard]] bool PackRow(std::uint16_t channels = kMaxChannels);

// Fills the RowBuffer with a row of the pattern at an order position. A
// pattern without data, a row past the pattern's last row, or an order
// position past the list gives empty cells. Runs in interrupt context: no
// allocation, and no read outside the PatternBlock.
void DecodeRow(std::uint16_t order, std::uint16_t row);

}  // namespace prism::player
