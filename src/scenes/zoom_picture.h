#pragma once
// The bump scene's zoom: a nearest-neighbour enlargement of the central part
// of the picture through a column map and a row map.

#include <array>
#include <cstdint>
#include <span>

#include "platform/segment.h"

namespace prism::scenes {

inline constexpr std::uint16_t kZoomTableEntries = 321;
// The largest margin: the screen then shows source columns 156 to 163 and
// rows 98 to 102.
inline constexpr std::uint16_t kLargestZoom = 156;

// Entry k: Round(0.625 x k), halves away from zero (entry 4 is 3): a width
// in columns turned into the matching height in rows.
extern std::array<std::int16_t, kZoomTableEntries> ZoomTable;

void FillZoomTable();

// With a := ZoomTable[Z], b := ZoomTable[320 - 2Z] and
// H := ((320 - 2Z) x 200) div 320, column map X[c] := (H x c) div 200 + Z,
// row map Y[r] := ((b x r) div 200 + a) x 320, and
// destination[r x 320 + c] := source[Y[r] + X[c]], all divisions unsigned.
// Z = 0 copies the source unchanged. A margin above 156 is taken as 156, so
// that no map reaches past the picture.
void ZoomPicture(std::span<const std::uint8_t, platform::kChunkyBytes> source, platform::ChunkyBuffer& destination,
                 std::uint16_t z);

}  // namespace prism::scenes
