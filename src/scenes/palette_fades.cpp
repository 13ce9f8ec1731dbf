/*
 * Fades and loads the working palette in place, one byte per colour component, leaving the caller
 * to rebuild the component tables.
 */
#include "scenes/palette_fades.h"

#include "display/block_moves.h"
#include "display/palette.h"

namespace prism::scenes {

namespace {

// 192 dwords of 4 bytes are the 768 bytes of a whole palette.
constexpr std::uint16_t kPaletteDwords = 192;

}  // namespace

void RaiseTowardSecondPalette() {
  for (std::size_t i = 0; i < display::WorkPalette.size(); ++i) {
    if (display::WorkPalette[i] < display::SecondPalette[i]) ++display::WorkPalette[i];
  }
}

void LowerByTwo() {
  for (std::uint8_t& level : display::WorkPalette) {
    // A level of 1 stays, since taking 2 from it would wrap the byte to 255.
    if (level > 1) level = static_cast<std::uint8_t>(level - 2);
  }
}

void LoadWorkPalette(runtime::BuiltinPaletteOffset palette) {
  display::CopyDwords(runtime::BuiltinPalette(palette), display::WorkPalette, kPaletteDwords);
}

void LoadSecondPalette(runtime::BuiltinPaletteOffset palette) {
  display::CopyDwords(runtime::BuiltinPalette(palette), display::SecondPalette, kPaletteDwords);
}

}  // namespace prism::scenes
