#pragma once
// What every table generator does when it has filled its buffer: move it into
// the TableStore, keep the move's result, and show one more progress square.

#include <cstdint>

#include "platform/segment.h"
#include "precalc/table_directory.h"

namespace prism::precalc {

// The result of the last TablePut or TableGet (1 = success). The generators
// only write it; the opening set-up looks at it after its fetch.
extern std::uint8_t TableStatus;

// Character 254 of the PC character set, a small filled square.
inline constexpr char kProgressMark = static_cast<char>(254);

// TablePut of the first length bytes of buffer at offset; the result goes to
// TableStatus.
void StoreTable(const platform::Segment& buffer, std::uint32_t length, std::uint32_t offset);
void StoreTable(const platform::Segment& buffer, const TableEntry& table);
// The ProgressMark, without a line end.
void WriteProgressMark();

}  // namespace prism::precalc
