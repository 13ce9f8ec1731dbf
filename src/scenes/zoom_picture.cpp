#include "scenes/zoom_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace prism::scenes {

std::array<std::int16_t, kZoomTableEntries> ZoomTable{};

namespace {

constexpr std::uint32_t kWidth = platform::kChunkyWidth;
constexpr std::uint32_t kHeight = platform::kChunkyHeight;

}  // namespace

void FillZoomTable() {
  // 0.625 is exact in binary, so the halves (k = 4, 12, ...) are true ties
  // and std::round takes them away from zero.
  for (std::uint16_t k = 0; k < kZoomTableEntries; ++k) {
    ZoomTable[k] = static_cast<std::int16_t>(std::round(0.625 * k));
  }
}

void ZoomPicture(std::span<const std::uint8_t, platform::kChunkyBytes> source, platform::ChunkyBuffer& destination,
                 std::uint16_t z) {
  z = std::min(z, kLargestZoom);
  const std::uint32_t width = kWidth - 2u * z;
  const auto a = static_cast<std::uint16_t>(ZoomTable[z]);
  const auto b = static_cast<std::uint16_t>(ZoomTable[width]);
  const std::uint32_t h = (width * kHeight) / kWidth;

  std::array<std::uint16_t, kWidth> column;
  for (std::uint32_t c = 0; c < kWidth; ++c) column[c] = static_cast<std::uint16_t>((h * c) / kHeight + z);

  std::uint8_t* out = destination.data();
  std::uint32_t previous_row = 0;
  for (std::uint32_t r = 0; r < kHeight; ++r, out += kWidth) {
    const std::uint32_t row = ((b * r) / kHeight + a) * kWidth;
    // Zoomed in, neighbouring lines often show the same source row: the
    // line just made is copied rather than picked again.
    if (r > 0 && row == previous_row) {
      std::memcpy(out, out - kWidth, kWidth);
      continue;
    }
    previous_row = row;
    const std::uint8_t* from = source.data() + row;
    for (std::uint32_t c = 0; c < kWidth; ++c) out[c] = from[column[c]];
  }
}

}  // namespace prism::scenes
