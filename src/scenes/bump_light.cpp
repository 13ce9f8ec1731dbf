#include "scenes/bump_light.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/segment_gather.h"

namespace prism::scenes {

namespace {

constexpr int kWidth = platform::kChunkyWidth;
constexpr int kHeight = platform::kChunkyHeight;

// Distance from the light's aim, turned into a light-map coordinate from 0
// (far off) to h div 2 (straight at the light): 0 if the distance is above
// h, else (h - distance) div 2.
inline int Closeness(int offset, int h) { return std::max(h - std::abs(offset), 0) >> 1; }

#if defined(__SSE2__)

// Squares up to this size keep every intermediate of the shading inside a
// signed 16-bit lane.
constexpr int kLargestVectorSize = 8192;

__m128i EightLevels(const std::uint8_t* at) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), _mm_setzero_si128());
}

// Closeness of eight offsets at once, as the scalar form has it.
__m128i EightCloseness(__m128i offset, __m128i h) {
  const __m128i magnitude = _mm_max_epi16(offset, _mm_sub_epi16(_mm_setzero_si128(), offset));
  return _mm_srai_epi16(_mm_max_epi16(_mm_sub_epi16(h, magnitude), _mm_setzero_si128()), 1);
}

// Pixels x to x + 7 of one row, none of them the image's first or last
// byte: the slopes and map indices eight to a vector, the light map read
// one byte at a time, and the eight sums added as bytes, wrapping as they do.
void ShadeEight(const std::uint8_t* height, std::uint8_t* out, int x, int i, int above, int below, __m128i dj,
                __m128i h, const std::uint8_t* light) {
  const __m128i gx = _mm_sub_epi16(EightLevels(height + x + 1), EightLevels(height + x - 1));
  const __m128i gy = _mm_sub_epi16(EightLevels(height + x + below), EightLevels(height + x + above));
  const __m128i di = _mm_sub_epi16(_mm_add_epi16(_mm_set1_epi16(static_cast<std::int16_t>(i)),
                                                 _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7)),
                                   h);
  const __m128i ex = EightCloseness(_mm_sub_epi16(di, gx), h);
  const __m128i ey = EightCloseness(_mm_sub_epi16(dj, gy), h);
  // The index keeps its low 16 bits, as the map's offset does.
  const __m128i index = _mm_add_epi16(_mm_mullo_epi16(ey, h), ex);
  const std::uint64_t lit = platform::GatherBytes8(light, index);
  const __m128i sum = _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + x)),
                                   _mm_cvtsi64_si128(static_cast<long long>(lit)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), sum);
}

#endif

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
    int x = from;
#if defined(__SSE2__)
    // Eight at a time where the output is a block of its own: the pixels of
    // a row are then independent of one another.
    if (size <= kLargestVectorSize && output.data() != relief.data() && output.data() != light_map.data()) {
      const __m128i h_lanes = _mm_set1_epi16(static_cast<std::int16_t>(h));
      const __m128i dj = _mm_set1_epi16(static_cast<std::int16_t>(j - h));
      for (; x + 7 <= to; x += 8) ShadeEight(height, out, x, x - lx, above, below, dj, h_lanes, light);
    }
#endif
    for (; x <= to; ++x) shade(x, x - 1, x + 1);
    if (last_byte_here) shade(last_x, last_x - 1, last_x);
  }
}

}  // namespace prism::scenes
