#include <cstdint>

#include "platform/bios.h"
#include "platform/vga.h"

namespace prism::platform {

namespace {

constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr int kScreenCells = kTextColumns * kTextRows;

std::uint16_t CellOffset(int cell) { return static_cast<std::uint16_t>(cell * 2); }

// Every line moves up one; the new bottom line is blank in the normal
// attribute, as the BIOS scroll leaves it.
void ScrollUp(Vga& vga) {
  for (int cell = 0; cell < kScreenCells - kTextColumns; ++cell) {
    vga.WriteText8(CellOffset(cell), vga.ReadText8(CellOffset(cell + kTextColumns)));
    vga.WriteText8(static_cast<std::uint16_t>(CellOffset(cell) + 1),
                   vga.ReadText8(static_cast<std::uint16_t>(CellOffset(cell + kTextColumns) + 1)));
  }
  for (int cell = kScreenCells - kTextColumns; cell < kScreenCells; ++cell) {
    vga.WriteText8(CellOffset(cell), ' ');
    vga.WriteText8(static_cast<std::uint16_t>(CellOffset(cell) + 1), kTextAttributeNormal);
  }
}

}  // namespace

void BiosTeletype(Vga& vga, std::string_view cp437) {
  if (vga.graphics()) return;
  // A cursor parked beyond the screen is brought back to its last cell.
  int cell = vga.CursorCell() < kScreenCells ? vga.CursorCell() : kScreenCells - 1;
  for (const char c : cp437) {
    const auto byte = static_cast<std::uint8_t>(c);
    int row = cell / kTextColumns;
    int column = cell % kTextColumns;
    if (byte == kCarriageReturn) {
      column = 0;
    } else if (byte == kLineFeed) {
      ++row;
    } else if (byte == kBackspace) {
      if (column > 0) --column;
    } else if (byte == kBell) {
      continue;
    } else {
      // The teletype writes the character only: the cell keeps its colour.
      vga.WriteText8(CellOffset(cell), byte);
      if (++column == kTextColumns) {
        column = 0;
        ++row;
      }
    }
    if (row == kTextRows) {
      ScrollUp(vga);
      row = kTextRows - 1;
    }
    cell = row * kTextColumns + column;
  }
  vga.SetCursorCell(static_cast<std::uint16_t>(cell));
}

}  // namespace prism::platform
