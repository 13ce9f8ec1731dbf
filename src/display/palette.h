#pragma once
// The two logical palettes the presentation reads, and the ramp palette that
// the DAC holds for the whole show.

#include <array>
#include <cstdint>

namespace prism::display {

// 256 entries of red, green, blue, each a 6-bit level (0 to 63).
using Palette = std::array<std::uint8_t, 768>;

inline constexpr int kRampLevels = 64;
// First DAC index of each component's ramp: a displayed byte is a red level,
// 64 plus a green level or 128 plus a blue level.
inline constexpr std::uint8_t kRedRampBase = 0;
inline constexpr std::uint8_t kGreenRampBase = 64;
inline constexpr std::uint8_t kBlueRampBase = 128;
// Bytes 0 to 575 of a palette: the 192 entries that the ramps take.
inline constexpr std::size_t kRampPaletteBytes = 3 * 3 * kRampLevels;

// The palette of the image on show; also the staging area of LoadRampPalette.
extern Palette WorkPalette;
// The palette of PresentSplitMorph's target image.
extern Palette SecondPalette;

// Overwrites entries 0 to 191 of WorkPalette with the three ramps, keeps
// entries 192 to 255, and writes all 256 entries to the DAC from index 0.
// Callers build their component tables first: afterwards WorkPalette no
// longer holds their colours there.
void LoadRampPalette();

}  // namespace prism::display
