#pragma once
// What the polar scenes' tests look at: the picture band of screen lines 50
// to 349 as the colour split shows it, the tables the scenes copy from the
// store, and a plain reading of the texture lookup to compare against.

#include <cstdint>
#include <vector>

#include "display/palette.h"
#include "platform/scan_frame.h"
#include "platform/segment.h"
#include "precalc/table_directory.h"

namespace prism::scenes::testing {

inline constexpr int kPictureFirstLine = 50;
inline constexpr int kPictureLastLine = 349;

// Every pixel of lines 50 to 349 at level 63 of its line's component.
bool PictureIsWhite(const platform::ScanFrame& frame);
// Every pixel of lines 50 to 349 at a level of at most `level`.
bool PictureAtMostLevel(const platform::ScanFrame& frame, std::uint8_t level);
// How many pixels of lines 50 to 349 differ from the 150-row chunky image
// `picture` shown through the current PrimaryTables (line L shows row
// (L - 50) div 2, component (L - 50) mod 3).
int PictureMismatches(const platform::ScanFrame& frame, const std::vector<std::uint8_t>& picture);

// The store's bytes: rows 25 to 174 of a screen table, or a square table in
// a 65,536-byte block whose last two bytes are 0.
std::vector<std::uint8_t> StoredPolarRows(const precalc::TableEntry& table);
std::vector<std::uint8_t> StoredSquareTable(const precalc::TableEntry& table);

// destination[i] = texture[((depth[i] + depth_offset) mod 256 x stride +
// (angle[i] + angle_offset) mod 256) mod 65,536] for the 48,000 pixels.
std::vector<std::uint8_t> ReferencePolarMap(const std::vector<std::uint8_t>& angle,
                                            const std::vector<std::uint8_t>& depth,
                                            const std::vector<std::uint8_t>& texture, int stride, int angle_offset,
                                            int depth_offset);

// A palette from the palette block, and that palette after n of the
// scenes' steps.
display::Palette BlockPalette(std::uint16_t offset);
display::Palette RaisedFromBlack(const display::Palette& target, int steps);
display::Palette LoweredByTwo(const display::Palette& palette, int steps);
display::Palette AllLevels(std::uint8_t level);

}  // namespace prism::scenes::testing
