#pragma once
// Sines and cosines of whole degrees, times 1,000: every rotation in the show
// is 16-bit integer arithmetic on these.

#include <array>
#include <cstdint>

namespace prism::geometry {

// Angles 0 to 360 inclusive, filled by BuildTrigTables at start-up.
inline constexpr std::uint16_t kTrigTableEntries = 361;
extern std::array<std::int16_t, kTrigTableEntries> SinTable;
extern std::array<std::int16_t, kTrigTableEntries> CosTable;

// Angles 0 to 359, built into the program rather than computed; the object
// vertex transform reads these.
inline constexpr std::uint16_t kStoredTrigEntries = 360;
extern const std::array<std::int16_t, kStoredTrigEntries> StoredSinTable;
extern const std::array<std::int16_t, kStoredTrigEntries> StoredCosTable;

// What a product with a table entry is divided by to become a coordinate
// again. ProjectPoint reads this one; the object transform keeps its own copy
// (object_transform::TrigScale), as the program always had two.
extern std::int16_t TrigScale;

void BuildTrigTables();

// Round(sin(degrees) x 1,000) or Round(cos(degrees) x 1,000), halves away
// from zero: the one place where real arithmetic enters the tables.
enum class TrigFunction { kSine, kCosine };
std::int16_t ScaledTrigValue(std::uint16_t degrees, TrigFunction function);

// Callers keep their angles inside the tables; an angle beyond them is
// reduced to a whole turn so that no lookup can leave a table.
constexpr std::uint16_t TableAngle(std::uint16_t degrees, std::uint16_t entries) {
  return degrees < entries ? degrees : static_cast<std::uint16_t>(degrees % 360);
}

}  // namespace prism::geometry
