#include "scenes/bump_light.h"

#include <algorithm>
#include <cstdlib>

namespace prism::scenes {

namespace {

constexpr int kWidth = platform::kChunkyWidth;
constexpr int kHeight = platform::kChunkyHeight;

// Distance from the light's aim, turned into a light-map coordinate from 0
// (far off) to h div 2 (straight at the light): 0 if the distance is above
// h, else (h - distance) div 2.
inline int Closeness(int offset, int h) { return std::max(h - std::abs(offset), 0) >> 1; }

}  // namespace

void BumpLight(std::int16_t lx, std::int16_t ly, const platform::Segment& relief, const platform::Segment& light_map,
               platform::ChunkyBuffer& output, std::uint16_t size) {
  const int h = size / 2;
  const int first_j = std::max(0, -int{ly});
  const int last_j = std::min(int{size} - 1, kHeight - 1 - int{ly});
  const int first_x = std::max(0, int{lx});
  const int last_x = std::min(int{size} - 1 + int{lx}, kWidth - 1);
  if (first_x > last_x) return;
  const std::uint8_t* light = light_map.data();

  for (int j = first_j; j <= last_j; ++j) {
    const int y = ly + j;
    const std::uint8_t* height = relief.data() + y * kWidth;
    std::uint8_t* out = output.data() + y * kWidth;
    // Off the top or the bottom the pixel stands in for its missing
    // neighbour; so it does before the image's first byte and after its last.
    const int above = y > 0 ? -kWidth : 0;
    const int below = y < kHeight - 1 ? kWidth : 0;
    const bool first_byte_here = y == 0 && first_x == 0;
    const bool last_byte_here = y == kHeight - 1 && last_x == kWidth - 1;
    const auto shade = [&](int x, int left, int right) {
      const int i = x - lx;
      const int gx = int{height[right]} - int{height[left]};
      const int gy = int{height[x + below]} - int{height[x + above]};
      const int ex = Closeness((i - h) - gx, h);
      const int ey = Closeness((j - h) - gy, h);
      // The map's row stride is h: only its quarter up to (64, 64) is read.
      out[x] = static_cast<std::uint8_t>(out[x] + light[static_cast<std::uint16_t>(ey * h + ex)]);
    };
    const int from = first_byte_here ? first_x + 1 : first_x;
    const int to = last_byte_here ? last_x - 1 : last_x;
    if (first_byte_here) shade(first_x, first_x, first_x + 1);
    for (int x = from; x <= to; ++x) shade(x, x - 1, x + 1);
    if (last_byte_here) shade(last_x, last_x - 1, last_x);
  }
}

}  // namespace prism::scenes
