#include "display/box_blur.h"

#include <algorithm>
#include <array>

namespace prism::display {

namespace {

constexpr std::uint16_t kRow = platform::kChunkyWidth;
// Distance from a pixel to its farthest neighbour: one row and one pixel.
constexpr std::uint32_t kReach = kRow + 1;

// sum div divisor by a multiply and a shift, exact for every sum of nine
// bytes (sum x divisor < 2^20) and every 8-bit divisor. From 9 on the
// quotient fits a byte; a smaller divisor saturates it.
class Quotient {
 public:
  explicit Quotient(std::uint8_t divisor)
      : reciprocal_(((1u << kShift) + divisor - 1) / divisor), saturates_(divisor < 9) {}
  std::uint8_t operator()(std::uint32_t sum) const {
    const std::uint32_t quotient = (sum * reciprocal_) >> kShift;
    return static_cast<std::uint8_t>(saturates_ ? std::min<std::uint32_t>(quotient, 255) : quotient);
  }

 private:
  static constexpr int kShift = 20;
  std::uint32_t reciprocal_;
  bool saturates_;
};

// A row no wider than the image whose neighbourhood stays inside the block.
// Of a pixel's nine bytes only the left one can have been replaced by this
// row's own pass (in place); the rest are summed for the whole row first, so
// that the pass itself carries one addition and the quotient from pixel to
// pixel. The exception is the top-right neighbour of column 319, which is
// the row's own first pixel: that pixel is summed when it is reached.
void BlurRow(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t row, std::uint16_t width,
             const Quotient& quotient) {
  const bool in_place = source == destination;
  std::array<std::uint16_t, kRow> others;
  std::array<std::uint8_t, kRow> middle;
  const std::uint32_t summed_ahead = std::min<std::uint32_t>(width, kRow - 1);
  for (std::uint32_t i = 0; i < summed_ahead; ++i) {
    const std::uint32_t o = row + i;
    others[i] = static_cast<std::uint16_t>(source[o - kReach] + source[o - kRow] + source[o - kRow + 1] + source[o] +
                                           source[o + 1] + source[o + kRow - 1] + source[o + kRow] +
                                           source[o + kReach]);
    middle[i] = source[o];
  }
  std::uint32_t left = source[row - 1];
  for (std::uint32_t i = 0; i < summed_ahead; ++i) {
    const std::uint8_t value = quotient(others[i] + left);
    destination[row + i] = value;
    left = in_place ? value : middle[i];
  }
  for (std::uint32_t o = row + summed_ahead; o < row + width; ++o) {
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
    if (width <= kRow && row >= kReach && std::uint32_t{row} + width + kReach <= platform::kSegmentBytes) {
      BlurRow(source.data(), destination.data(), row, width, quotient);
    } else {
      BlurWrappingRow(source, destination, row, width, quotient);
    }
    row = static_cast<std::uint16_t>(row + kRow);
  }
}

}  // namespace prism::display
