#pragma once
// Eight bytes of a 64 KB block read at eight 16-bit offsets, for the fillers
// and shaders that work out their offsets eight to a vector: SSE2 has no
// gather, so the bytes are read one by one and packed, first offset in the
// lowest byte.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>

namespace prism::platform {

// offsets: eight unsigned 16-bit lanes; block: 65,536 readable bytes.
inline std::uint64_t GatherBytes8(const std::uint8_t* block, __m128i offsets) {
  const auto at = [&](std::uint64_t byte, int shift) { return byte << shift; };
  return at(block[static_cast<std::uint16_t>(_mm_extract_epi16(offsets, 0))], 0) |
         at(block[static_cast<std::uint16_t>(_mm_extract_epi16(offsets, 1))], 8) |
         at(block[static_cast<std::uint16_t>(_mm_extract_epi16(offsets, 2))], 16) |
         at(block[static_cast<std::uint16_t>(_mm_extract_epi16(offsets, 3))], 24) |
         at(block[static_cast<std::uint16_t>(_mm_extract_epi16(offsets, 4))], 32) |
         at(block[static_cast<std::uint16_t>(_mm_extract_epi16(offsets, 5))], 40) |
         at(block[static_cast<std::uint16_t>(_mm_extract_epi16(offsets, 6))], 48) |
         at(block[static_cast<std::uint16_t>(_mm_extract_epi16(offsets, 7))], 56);
}

}  // namespace prism::platform

#endif
