#include "player/packed_row.h"

#include <algorithm>
#include <span>

#include "player/command_code.h"
#include "player/song_header.h"
#include "player/song_memory.h"

namespace prism::player {

std::array<RowCell, kMaxChannels> RowBuffer{};

bool PackRow(std::uint16_t channels) {
  std::array<std::uint8_t, kMaxPackedRowBytes> row;
  std::uint16_t length = 0;
  const auto count = static_cast<std::uint8_t>(std::min<std::uint16_t>(channels, kMaxChannels));
  for (std::uint8_t channel = 0; channel < count; ++channel) {
    RowCell& cell = RowBuffer[channel];
    std::uint8_t flags = 0;
    if (cell.note != kNoNote || cell.instrument != kNoInstrument) flags |= kCellNoteFollows;
    if (cell.command != kNoCommand || cell.parameter != 0) flags |= kCellCommandFollows;
    if (cell.volume != kNoVolume) flags |= kCellVolumeFollows;
    if (flags != 0) {
      Song.PlayedChannelCount = std::max<std::uint16_t>(Song.PlayedChannelCount, channel + 1);
      row[length++] = static_cast<std::uint8_t>(flags | channel);
      if (flags & kCellNoteFollows) {
        row[length++] = cell.note;
        row[length++] = cell.instrument;
      }
      if (flags & kCellCommandFollows) {
        // A zero parameter is not stored; bit 7 of the command byte says
        // whether one follows. A parameter without a command (7Fh) is kept.
        if (cell.parameter != 0) {
          row[length++] = static_cast<std::uint8_t>(cell.command | kCommandParameterFollows);
          row[length++] = cell.parameter;
        } else {
          row[length++] = cell.command;
        }
      }
      if (flags & kCellVolumeFollows) row[length++] = cell.volume;
    }
    cell = RowCell{};
  }
  row[length++] = 0;
  if (!PatternBlock.Append(std::span<const std::uint8_t>(row.data(), length))) return false;
  Song.PatternBytes += length;
  return true;
}

namespace {

// Bytes of a cell after its header.
std::uint32_t CellDataBytes(std::uint8_t header, std::span<const std::uint8_t> data, std::uint32_t command_at) {
  std::uint32_t bytes = 0;
  if (header & kCellNoteFollows) bytes += 2;
  if (header & kCellCommandFollows) {
    const std::uint32_t at = command_at + bytes;
    bytes += 1;
    if (at < data.size() && (data[at] & kCommandParameterFollows)) bytes += 1;
  }
  if (header & kCellVolumeFollows) bytes += 1;
  return bytes;
}

// Where the row after the last one decoded starts. A packed pattern can
// only be walked from its start, and rows are asked for one after another,
// so without it every row would first step over all the rows before it.
struct RowCursor {
  bool valid = false;
  std::uint32_t block_version = 0;
  std::uint32_t pattern_start = 0;
  std::uint16_t row = 0;
  std::uint32_t at = 0;
};
RowCursor next_row;

}  // namespace

void DecodeRow(std::uint16_t order, std::uint16_t row) {
  const std::uint16_t played = std::min<std::uint16_t>(Song.PlayedChannelCount, kMaxChannels);
  for (std::uint16_t channel = 0; channel < played; ++channel) RowBuffer[channel] = RowCell{};
  if (order >= kMaxOrders) return;
  const std::uint8_t pattern = Song.OrderList[order];
  const std::uint32_t pattern_start = PatternTable[pattern];
  if (pattern_start == kNoPatternData || row > PatternLastRow[pattern]) return;

  const std::span<const std::uint8_t> data = PatternBlock.bytes();
  std::uint32_t at = pattern_start;
  const RowCursor& cursor = next_row;
  if (cursor.valid && cursor.block_version == PatternBlock.version() && cursor.pattern_start == pattern_start &&
      cursor.row == row) {
    at = cursor.at;
  } else {
    // Skip the rows before the wanted one; every step stays inside the block.
    for (std::uint16_t skipped = 0; skipped < row;) {
      if (at >= data.size()) return;
      const std::uint8_t header = data[at++];
      if (header == 0) {
        ++skipped;
        continue;
      }
      at += CellDataBytes(header, data, at);
    }
  }

  while (at < data.size()) {
    const std::uint8_t header = data[at++];
    if (header == 0) {
      next_row = {true, PatternBlock.version(), pattern_start, static_cast<std::uint16_t>(row + 1), at};
      return;
    }
    const std::uint32_t bytes = CellDataBytes(header, data, at);
    if (at + bytes > data.size()) return;
    const std::uint8_t channel = header & kCellChannelMask;
    if (channel >= played) {
      at += bytes;
      continue;
    }
    RowCell& cell = RowBuffer[channel];
    if (header & kCellNoteFollows) {
      cell.note = data[at++];
      cell.instrument = data[at++];
    }
    if (header & kCellCommandFollows) {
      const std::uint8_t command = data[at++];
      cell.command = command & static_cast<std::uint8_t>(~kCommandParameterFollows);
      if (command & kCommandParameterFollows) cell.parameter = data[at++];
    }
    if (header & kCellVolumeFollows) cell.volume = data[at++];
  }
}

}  // namespace prism::player
