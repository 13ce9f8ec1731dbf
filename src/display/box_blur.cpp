#include "display/box_blur.h"

#include <algorithm>

namespace prism::display {

namespace {

constexpr std::uint16_t kRow = platform::kChunkyWidth;
// Distance from a pixel to its farthest neighbour: one row and one pixel.
constexpr std::uint32_t kReach = kRow + 1;

// sum div divisor by a multiply and a shift, exact for every sum of nine
// bytes (sum x divisor < 2^20) and every 8-bit divisor.
class Quotient {
 public:
  explicit Quotient(std::uint8_t divisor) : reciprocal_(((1u << kShift) + divisor - 1) / divisor) {}
  std::uint8_t operator()(std::uint32_t sum) const {
    return static_cast<std::uint8_t>(std::min<std::uint32_t>((sum * reciprocal_) >> kShift, 255));
  }

 private:
  static constexpr int kShift = 20;
  std::uint32_t reciprocal_;
};

// Rows whose neighbourhood stays inside the block: straight indexing.
void BlurRow(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t row, std::uint16_t width,
             const Quotient& quotient) {
  for (std::uint32_t o = row; o < row + width; ++o) {
    // Re-read on every pixel: in place, source and destination are one block.
    const std::uint32_t sum = source[o - kReach] + source[o - kRow] + source[o - kRow + 1] + source[o - 1] +
                              source[o] + source[o + 1] + source[o + kRow - 1] + source[o + kRow] +
                              source[o + kReach];
    destination[o] = quotient(sum);
  }
}

// Rows that reach past either end of the block: every offset wraps at 16 bits.
void BlurWrappingRow(const platform::Segment& source, platform::Segment& destination, std::uint16_t row,
                     std::uint16_t width, const Quotient& quotient) {
  for (std::uint16_t i = 0; i < width; ++i) {
    const auto o = static_cast<std::uint16_t>(row + i);
    auto at = [&](int delta) { return source[static_cast<std::uint16_t>(o + delta)]; };
    const std::uint32_t sum = at(-321) + at(-320) + at(-319) + at(-1) + at(0) + at(1) + at(319) + at(320) + at(321);
    destination[o] = quotient(sum);
  }
}

}  // namespace

void BoxBlur(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height,
             const platform::Segment& source, platform::Segment& destination, std::uint8_t divisor) {
  if (divisor == 0) return;
  const Quotient quotient(divisor);
  // Each row starts 320 bytes after the one before (the pixel loop moves on
  // width bytes, the row end 320 - width more); all of it 16-bit.
  auto row = static_cast<std::uint16_t>(y * kRow + x);
  for (std::uint32_t r = 0; r < height; ++r) {
    if (row >= kReach && std::uint32_t{row} + width + kReach <= platform::kSegmentBytes) {
      BlurRow(source.data(), destination.data(), row, width, quotient);
    } else {
      BlurWrappingRow(source, destination, row, width, quotient);
    }
    row = static_cast<std::uint16_t>(row + kRow);
  }
}

}  // namespace prism::display
