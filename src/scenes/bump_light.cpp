#include "scenes/bump_light.h"

#include <algorithm>
#include <cstdlib>

namespace prism::scenes {

namespace {

constexpr int kWidth = platform::kChunkyWidth;
constexpr int kHeight = platform::kChunkyHeight;
constexpr int kLastPixel = platform::kChunkyBytes - 1;

// Distance from the light's aim, turned into a light-map coordinate from 0
// (far off) to h div 2 (straight at the light).
int Closeness(int offset, int h) {
  const int distance = std::abs(offset);
  return (distance > h ? 0 : h - distance) / 2;
}

}  // namespace

void BumpLight(std::int16_t lx, std::int16_t ly, const platform::Segment& relief, const platform::Segment& light_map,
               platform::ChunkyBuffer& output, std::uint16_t size) {
  const int h = size / 2;
  const int first_j = std::max(0, -int{ly});
  const int last_j = std::min(int{size} - 1, kHeight - 1 - int{ly});
  const int first_i = std::max(0, -int{lx});
  const int last_i = std::min(int{size} - 1, kWidth - 1 - int{lx});
  const std::uint8_t* height = relief.data();
  const std::uint8_t* light = light_map.data();
  std::uint8_t* out = output.data();

  for (int j = first_j; j <= last_j; ++j) {
    const int y = ly + j;
    const int row = y * kWidth;
    // Off the top or the bottom the pixel stands in for its missing neighbour.
    const int above = y > 0 ? -kWidth : 0;
    const int below = y < kHeight - 1 ? kWidth : 0;
    for (int i = first_i; i <= last_i; ++i) {
      const int p = row + lx + i;
      const int left = p > 0 ? p - 1 : p;
      const int right = p < kLastPixel ? p + 1 : p;
      const int gx = int{height[right]} - int{height[left]};
      const int gy = int{height[p + below]} - int{height[p + above]};
      const int ex = Closeness((i - h) - gx, h);
      const int ey = Closeness((j - h) - gy, h);
      // The map's row stride is h: only its quarter up to (64, 64) is read.
      const auto at = static_cast<std::uint16_t>(ey * h + ex);
      out[p] = static_cast<std::uint8_t>(out[p] + light[at]);
    }
  }
}

}  // namespace prism::scenes
