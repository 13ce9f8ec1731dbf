#include "scenes/emboss.h"

#include <algorithm>
#include <cmath>

#include "platform/segment.h"

namespace prism::scenes {

EmbossDirectionTables EmbossDirections{};

namespace {

constexpr std::int32_t kRowBytes = platform::kChunkyWidth;
constexpr std::int32_t kBlockBytes = platform::kSegmentBytes;

// k x pi / 32 is never a multiple of pi / 6 off the axes, so 3 x sin never
// lands on a half and the rounding has no tie to settle.
std::int16_t RoundedDirection(double value) { return static_cast<std::int16_t>(std::round(3.0 * value)); }

}  // namespace

void BuildEmbossDirections() {
  for (std::uint16_t k = 0; k < kEmbossDirectionCount; ++k) {
    const double angle = static_cast<double>(k) * M_PI / 32.0;
    EmbossDirections.x[k] = RoundedDirection(std::sin(angle));
    EmbossDirections.y[k] = RoundedDirection(std::cos(angle));
  }
}

std::uint8_t EmbossLevel(std::uint8_t a, std::uint8_t b) {
  // 128 + b - a lies in -127 to 383; "254 above 253, 0 below 1" is the same
  // as clamping to 0 .. 254.
  const int v = 128 + int{b} - int{a};
  return static_cast<std::uint8_t>(std::clamp(v, 0, 254));
}

void Emboss(display::ConstFarAddress source, display::FarAddress destination, std::uint8_t k, std::uint16_t first_row,
            std::uint16_t last_row) {
  if (first_row > last_row) return;
  const std::int32_t neighbour = EmbossDirections.y[k] * kRowBytes + EmbossDirections.x[k];
  const std::int32_t start = first_row * kRowBytes;
  const std::int32_t bytes = (last_row - first_row + 1) * kRowBytes;
  const std::int32_t source_start = source.offset + start;
  const std::int32_t destination_start = destination.offset + start;
  const std::int32_t lowest_read = source_start + std::min(neighbour, 0);
  const std::int32_t highest_read = source_start + bytes + std::max(neighbour, 0);

  const std::uint8_t* from = source.segment->data();
  std::uint8_t* to = destination.segment->data();
  if (lowest_read >= 0 && highest_read <= kBlockBytes && destination_start + bytes <= kBlockBytes) {
    // Nothing wraps: straight runs the compiler can widen, in the same
    // ascending order as the wrapping path below.
    const std::uint8_t* a = from + source_start;
    const std::uint8_t* b = from + source_start + neighbour;
    std::uint8_t* out = to + destination_start;
    for (std::int32_t i = 0; i < bytes; ++i) out[i] = EmbossLevel(a[i], b[i]);
    return;
  }
  // Offsets that leave the block come back in at its other end, as a
  // real-mode offset register does.
  for (std::int32_t i = 0; i < bytes; ++i) {
    const auto a_at = static_cast<std::uint16_t>(source_start + i);
    const auto b_at = static_cast<std::uint16_t>(source_start + i + neighbour);
    const auto out_at = static_cast<std::uint16_t>(destination_start + i);
    (*destination.segment)[out_at] = EmbossLevel((*source.segment)[a_at], (*source.segment)[b_at]);
  }
}

}  // namespace prism::scenes
