#pragma once
// Per-component lookups built from a palette: the screen shows component
// levels, never logical colours, so presentation maps each source byte
// through the table of its line's component.

#include <array>
#include <cstdint>

namespace prism::display {

inline constexpr int kRedComponent = 0;
inline constexpr int kGreenComponent = 1;
inline constexpr int kBlueComponent = 2;

// Indexed by component (red, green, blue), then by logical colour: the level
// 0 to 63 of that component of the palette entry.
using ComponentTable = std::array<std::uint8_t, 256>;
using ComponentTables = std::array<ComponentTable, 3>;

// Built from WorkPalette, and from SecondPalette for PresentSplitMorph's
// target image.
extern ComponentTables PrimaryTables;
extern ComponentTables SecondaryTables;

void BuildComponentTables();
void BuildSecondaryTables();

}  // namespace prism::display
