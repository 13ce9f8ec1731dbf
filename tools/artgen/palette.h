#pragma once
// Palettes as the show stores them: 256 entries of red, green, blue, each a
// 6-bit level 0 to 63, and a builder for ramps between colour stops.

#include <array>
#include <cstdint>
#include <initializer_list>

namespace prism::artgen {

inline constexpr int kPaletteEntries = 256;
inline constexpr int kPaletteBytes = 768;
inline constexpr int kMaxLevel = 63;

using PaletteBytes = std::array<std::uint8_t, kPaletteBytes>;

struct LevelColour {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
};

struct ColourStop {
  int index = 0;
  LevelColour colour;
};

// A smooth curve through the stops (indices increasing), each component on
// its own and never overshooting between two stops; entries before the first
// stop take its colour, entries after the last take the last. Levels are
// rounded and clamped to 0..63.
PaletteBytes RampPalette(std::initializer_list<ColourStop> stops);

void SetEntry(PaletteBytes& palette, int index, LevelColour colour);
LevelColour Entry(const PaletteBytes& palette, int index);

}  // namespace prism::artgen
