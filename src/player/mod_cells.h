#pragma once
// One 4-byte MOD cell into a RowCell: the period becomes a note through the
// PeriodNoteTable, the instrument counts from 0, and the effect becomes a
// CommandCode with its parameter rewritten where the internal command
// reads it otherwise (E sub-commands, decimal break rows, the pan range,
// speed or tempo). A C command is no command at all: it becomes the cell's
// volume.

#include <cstdint>
#include <span>

#include "player/packed_row.h"

namespace prism::player {

inline constexpr std::uint32_t kModCellBytes = 4;

// The command of effect e with parameter x, written into the cell (C also
// writes the volume). speed_only is the MOD-speed-only option.
void ConvertModCommand(std::uint8_t effect, std::uint8_t parameter, bool speed_only, RowCell& cell);

// The whole cell: b0 b1 = instrument high nibble and the 12-bit period, b2 =
// instrument low nibble and effect, b3 = parameter.
RowCell ConvertModCell(std::span<const std::uint8_t, kModCellBytes> bytes, bool speed_only);

}  // namespace prism::player
