#pragma once
// The per-frame palette steps of the polar scenes. Each changes WorkPalette
// only; the caller builds the component tables.

#include <cstdint>

#include "runtime/builtin_data.h"

namespace prism::scenes {

inline constexpr std::uint8_t kWhiteLevel = 63;

// Every byte of WorkPalette below the same byte of SecondPalette goes up
// by 1.
void RaiseTowardSecondPalette();
// Every byte of WorkPalette above 1 goes down by 2, so 32 steps take any
// level to 0 or 1.
void LowerByTwo();
// All 768 bytes of WorkPalette (or SecondPalette) from the palette block.
void LoadWorkPalette(runtime::BuiltinPaletteOffset palette);
void LoadSecondPalette(runtime::BuiltinPaletteOffset palette);

}  // namespace prism::scenes
