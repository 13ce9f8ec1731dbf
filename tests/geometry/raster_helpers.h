#pragma once
// Reading a drawn ChunkyBuffer back in tests: which pixels are set, where a
// row's pixels start and end, and whether the bytes behind the image are
// still untouched.

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/segment.h"

namespace prism::geometry::test {

inline std::uint8_t Pixel(const platform::ChunkyBuffer& buffer, int x, int y) {
  return buffer[static_cast<std::uint16_t>(y * platform::kChunkyWidth + x)];
}

inline int CountDrawn(const platform::ChunkyBuffer& buffer) {
  int count = 0;
  for (std::uint32_t i = 0; i < platform::kChunkyBytes; ++i) count += buffer[static_cast<std::uint16_t>(i)] != 0;
  return count;
}

// First and last drawn column of a row, when any.
inline std::optional<std::pair<int, int>> RowExtent(const platform::ChunkyBuffer& buffer, int y) {
  std::optional<std::pair<int, int>> extent;
  for (int x = 0; x < platform::kChunkyWidth; ++x) {
    if (Pixel(buffer, x, y) == 0) continue;
    if (!extent) extent = std::pair{x, x};
    extent->second = x;
  }
  return extent;
}

inline bool TailUntouched(const platform::ChunkyBuffer& buffer) {
  for (std::uint32_t i = platform::kChunkyBytes; i < platform::kSegmentBytes; ++i) {
    if (buffer[static_cast<std::uint16_t>(i)] != 0) return false;
  }
  return true;
}

}  // namespace prism::geometry::test
