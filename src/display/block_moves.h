#pragma once
// Whole-block fills and copies in 16- and 32-bit units, over far addresses
// whose offsets wrap inside their 64 KB block.

#include <cstdint>
#include <span>

#include "display/far_address.h"

namespace prism::display {

// count 16-bit words whose both bytes are value: 2 x count bytes.
void FillWords(FarAddress destination, std::uint16_t count, std::uint8_t value);
// count 32-bit words, ascending from the first (an overlapping destination
// above the source repeats the source as the ascending copy does).
void CopyDwords(ConstFarAddress source, FarAddress destination, std::uint16_t count);
// The same between plain byte blocks such as palettes; the copy stops at the
// end of the shorter block, so it never reaches beyond either.
void CopyDwords(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination, std::uint16_t count);
// count zero 32-bit words.
void ClearDwords(FarAddress destination, std::uint16_t count);

}  // namespace prism::display
