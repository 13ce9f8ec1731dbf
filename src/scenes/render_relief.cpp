#include "scenes/render_relief.h"

#include <algorithm>
#include <cstring>

namespace prism::scenes {

namespace {

constexpr std::uint16_t kWindowStart = 3'364;
constexpr std::uint16_t kWindowRowStep = 319;
constexpr int kHorizon = 35;
constexpr int kBlockRows = 7;
constexpr int kLastImageRow = platform::kChunkyHeight - 1;

}  // namespace

void RenderRelief(display::ConstFarAddress source, platform::ChunkyBuffer& relief) {
  const platform::Segment& from = *source.segment;
  std::uint8_t* image = relief.data();
  for (int r = 0; r < kReliefRows; ++r) {
    const auto row_start = static_cast<std::uint16_t>(source.offset + kWindowStart + kWindowRowStep * r);
    for (int j = 0; j < kReliefColumns; ++j) {
      const auto h = static_cast<std::uint8_t>(from[static_cast<std::uint16_t>(row_start + j)] + 1);
      const int top = kHorizon + r - h / 4;
      // Both columns of a block hold the same level: one 16-bit store a row.
      const std::uint16_t pair = static_cast<std::uint16_t>(h * 0x0101);
      std::uint8_t* column = image + (platform::kChunkyWidth - 2 - 2 * j);
      if (top >= 0 && top + kBlockRows - 1 <= kLastImageRow) {
        std::uint8_t* pixel = column + top * platform::kChunkyWidth;
        for (int y = 0; y < kBlockRows; ++y, pixel += platform::kChunkyWidth) std::memcpy(pixel, &pair, 2);
        continue;
      }
      // A bright sample near the back rises above row 0, a dark one near the
      // front sinks below row 199; only the rows inside the image are drawn.
      const int first = std::max(top, 0);
      const int last = std::min(top + kBlockRows - 1, kLastImageRow);
      for (int y = first; y <= last; ++y) std::memcpy(column + y * platform::kChunkyWidth, &pair, 2);
    }
  }
}

}  // namespace prism::scenes
