#pragma once
// Fetching the scenes' copies of the precalculated tables.

#include <cstdint>

#include "platform/segment.h"
#include "precalc/table_directory.h"

namespace prism::scenes {

// The polar scenes show 150 source rows: rows 25 to 174 of a screen table,
// which start 8,000 bytes into it.
inline constexpr std::uint16_t kPolarFirstTableRow = 25;
inline constexpr std::uint32_t kPolarRowsOffset = std::uint32_t{kPolarFirstTableRow} * platform::kChunkyWidth;

// TableGet of length bytes from the TableStore at offset into the start of
// destination; the result goes to TableStatus. A failed move leaves the
// destination as it was, and the scenes go on with it: only the opening
// set-up acts on the result.
void FetchTable(std::uint32_t offset, std::uint32_t length, platform::Segment& destination);

// Rows 25 to 174 of a 320 x 200 screen table (48,000 bytes).
void FetchPolarRows(const precalc::TableEntry& table, platform::Segment& destination);
// A 256 x 256 table as the store holds it (65,534 bytes); the last two bytes
// of destination keep what they held.
void FetchSquareTable(const precalc::TableEntry& table, platform::Segment& destination);

}  // namespace prism::scenes
