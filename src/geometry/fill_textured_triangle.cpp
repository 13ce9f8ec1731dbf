#include "geometry/fill_textured_triangle.h"

#include <cstring>

#include "geometry/triangle_corner.h"
#include "geometry/word_arithmetic.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace prism::geometry {

const platform::Segment* FillTexture = nullptr;

namespace {

constexpr std::int16_t kOne10_6 = 64;
constexpr std::int16_t kOne8_8 = 256;
constexpr std::int16_t kLastColumn = platform::kChunkyWidth - 1;
constexpr std::int16_t kLastRow = platform::kChunkyHeight - 1;

// One edge as the registers hold it. u and v are unsigned: 252 x 256 does
// not fit a signed word, and the texel row is the accumulator's high byte.
struct Edge {
  std::int16_t x_fx10_6;
  std::uint16_t u_fx8_8, v_fx8_8;
  std::int16_t dx, du, dv;

  void Advance() {
    x_fx10_6 = Add16(x_fx10_6, dx);
    u_fx8_8 = static_cast<std::uint16_t>(u_fx8_8 + du);
    v_fx8_8 = static_cast<std::uint16_t>(v_fx8_8 + dv);
  }
  void StepBack() {
    x_fx10_6 = Sub16(x_fx10_6, dx);
    u_fx8_8 = static_cast<std::uint16_t>(u_fx8_8 - du);
    v_fx8_8 = static_cast<std::uint16_t>(v_fx8_8 - dv);
  }
};

// Step per row of (to - from) x one, over `rows` rows (never 0 here).
std::int16_t EdgeStep(std::int16_t from, std::int16_t to, std::int16_t one, std::int16_t rows) {
  return Div16(MulLow16(Sub16(to, from), one), rows);
}

Edge StartEdge(const TriangleCorner& from, const TriangleCorner& to, std::int16_t rows) {
  return {MulLow16(from.x, kOne10_6),
          static_cast<std::uint16_t>(MulLow16(from.u, kOne8_8)),
          static_cast<std::uint16_t>(MulLow16(from.v, kOne8_8)),
          EdgeStep(from.x, to.x, kOne10_6, rows),
          EdgeStep(from.u, to.u, kOne8_8, rows),
          EdgeStep(from.v, to.v, kOne8_8, rows)};
}

#if defined(__SSE2__)
// Below four pixels a span costs less one by one than the lanes' set-up.
constexpr int kShortestVectorSpan = 4;

// The lanes' steps, the same for every span of a triangle: pixel j of
// eight starts j steps on, and the next eight start eight steps on.
struct LaneSteps {
  __m128i u_first, v_first;
  __m128i u_stride, v_stride;

  LaneSteps(std::int16_t du, std::int16_t dv) {
    const __m128i steps = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    u_first = _mm_mullo_epi16(steps, _mm_set1_epi16(du));
    v_first = _mm_mullo_epi16(steps, _mm_set1_epi16(dv));
    u_stride = _mm_set1_epi16(static_cast<std::int16_t>(8 * du));
    v_stride = _mm_set1_epi16(static_cast<std::int16_t>(8 * dv));
  }
};

// The first `count` (1 to 8) of eight bytes to `at`, the rest of the eight
// bytes there kept: a span's last few pixels in one 8-byte store. The bytes
// past a span's end are still inside the 64 KB image, as a span ends by
// offset 63,999.
void StoreFirstBytes(std::uint8_t* at, std::uint64_t bytes, int count) {
  // In two shifts, as one of 64 would not clear the word.
  const std::uint64_t keep = (~std::uint64_t{0} << (8 * count - 1)) << 1;
  std::uint64_t old;
  std::memcpy(&old, at, sizeof old);
  old = (old & keep) | (bytes & ~keep);
  std::memcpy(at, &old, sizeof old);
}
#else
// Without SSE2 every span is drawn one by one.
struct LaneSteps {
  LaneSteps(std::int16_t, std::int16_t) {}
};
#endif

// One row from the left edge to the right edge, texels from the left edge
// stepped by the triangle's constant gradients. The corners are on screen,
// so the span is too; the clamps only keep a face whose clipped corners came
// out wrong (16-bit overflow on a huge face) from writing beside the row or
// past the image. Inlined into both row loops: a call for each of the
// ball's short spans cost about a twelfth of drawing it. `texels` is the
// texture's segment and `image` the destination's, both 64 KB.
[[gnu::always_inline]] inline void DrawSpan(std::int16_t row, const Edge& left, const Edge& right, std::int16_t du,
                                            std::int16_t dv, [[maybe_unused]] const LaneSteps& lanes,
                                            const std::uint8_t* texels, std::uint8_t* image) {
  if (row < 0 || row > kLastRow) return;
  std::int16_t x0 = Div16(left.x_fx10_6, kOne10_6);
  std::int16_t x1 = Div16(right.x_fx10_6, kOne10_6);
  if (Add16(Sub16(x1, x0), 1) <= 0) return;
  std::uint16_t u = left.u_fx8_8;
  std::uint16_t v = left.v_fx8_8;
  if (x0 < 0) {
    u = static_cast<std::uint16_t>(u + du * -x0);
    v = static_cast<std::uint16_t>(v + dv * -x0);
    x0 = 0;
  }
  if (x1 > kLastColumn) x1 = kLastColumn;
  if (x0 > x1) return;
  // The texture is a whole segment indexed by 16-bit offsets. The span lies
  // in rows 0 to 199 and columns 0 to 319 now, so its pixel offsets stay
  // below 64,000 and need no wrap-around.
  std::uint8_t* pixel = image + row * platform::kChunkyWidth + x0;
  const int count = x1 - x0 + 1;
  int j = 0;
#if defined(__SSE2__)
  // Eight pixels at a time: the accumulators of pixels j to j + 7 as 16-bit
  // lanes, wrapping as the registers do, and their texels read one by one.
  // The eight offsets leave the vector through memory, one store and eight
  // loads, fewer steps than taking the lanes out one by one. The lanes run
  // ahead of the pixels, so not when the face is drawn into its own texture.
  if (count >= kShortestVectorSpan && texels != image) {
    __m128i u_lanes = _mm_add_epi16(_mm_set1_epi16(static_cast<std::int16_t>(u)), lanes.u_first);
    __m128i v_lanes = _mm_add_epi16(_mm_set1_epi16(static_cast<std::int16_t>(v)), lanes.v_first);
    const __m128i row_bits = _mm_set1_epi16(static_cast<std::int16_t>(0xFF00));
    alignas(16) std::uint16_t at[8];
    for (; count - j > 8; j += 8) {
      const __m128i texel = _mm_or_si128(_mm_and_si128(v_lanes, row_bits), _mm_srli_epi16(u_lanes, 8));
      _mm_store_si128(reinterpret_cast<__m128i*>(at), texel);
      for (int k = 0; k < 8; ++k) pixel[j + k] = texels[at[k]];
      u_lanes = _mm_add_epi16(u_lanes, lanes.u_stride);
      v_lanes = _mm_add_epi16(v_lanes, lanes.v_stride);
    }
    // The last one to eight pixels always the same way, so that how many
    // there are is not a guess.
    const __m128i texel = _mm_or_si128(_mm_and_si128(v_lanes, row_bits), _mm_srli_epi16(u_lanes, 8));
    _mm_store_si128(reinterpret_cast<__m128i*>(at), texel);
    std::uint64_t last = 0;
    for (int k = 0; k < 8; ++k) last |= std::uint64_t{texels[at[k]]} << (8 * k);
    StoreFirstBytes(pixel + j, last, count - j);
    return;
  }
#endif
  for (; j < count; ++j) {
    const std::uint16_t texel = static_cast<std::uint16_t>((v & 0xFF00u) | (u >> 8));
    pixel[j] = texels[texel];
    u = static_cast<std::uint16_t>(u + du);
    v = static_cast<std::uint16_t>(v + dv);
  }
}

}  // namespace

void FillTexturedTriangle(std::int16_t xa, std::int16_t ya, std::int16_t xb, std::int16_t yb, std::int16_t xc,
                          std::int16_t yc, std::int16_t va, std::int16_t ua, std::int16_t vb, std::int16_t ub,
                          std::int16_t vc, std::int16_t uc, platform::ChunkyBuffer& destination) {
  if (FillTexture == nullptr) return;
  const platform::Segment& texture = *FillTexture;
  const TriangleCorner a{xa, ya, ua, va};
  const TriangleCorner b{xb, yb, ub, vb};
  const TriangleCorner c{xc, yc, uc, vc};

  // Top, middle and bottom by signed y; of A and B, B comes first when they
  // are level.
  const TriangleCorner& first = ya < yb ? a : b;
  const TriangleCorner& second = ya < yb ? b : a;
  const TriangleCorner* top = &first;
  const TriangleCorner* mid = &c;
  const TriangleCorner* bottom = &second;
  if (yc < first.y) {
    top = &c;
    mid = &first;
  } else if (yc > second.y) {
    mid = &second;
    bottom = &c;
  }
  const TriangleCorner& t = *top;
  const TriangleCorner& m = *mid;
  const TriangleCorner& d = *bottom;
  if (d.y == t.y) return;

  // The point of the long edge on the middle row, r in 8.8.
  const std::int16_t r = Div16(MulLow16(Sub16(m.y, t.y), kOne8_8), Sub16(d.y, t.y));
  const auto on_long_edge = [&](std::int16_t from, std::int16_t to) {
    return Add16(static_cast<std::int16_t>(MulLow16(Sub16(to, from), r) >> 8), from);
  };
  const std::int16_t xs = on_long_edge(t.x, d.x);
  const std::int16_t us = on_long_edge(t.u, d.u);
  const std::int16_t vs = on_long_edge(t.v, d.v);

  // Row gradients, constant over the triangle, taken across the middle row.
  const bool middle_is_left = m.x < xs;
  const std::int16_t width = middle_is_left ? Add16(Sub16(xs, m.x), 1) : Add16(Sub16(m.x, xs), 1);
  if (width == 0) return;
  const std::int16_t du = middle_is_left ? Div16(MulLow16(Sub16(us, m.u), kOne8_8), width)
                                         : Div16(MulLow16(Sub16(m.u, us), kOne8_8), width);
  const std::int16_t dv = middle_is_left ? Div16(MulLow16(Sub16(vs, m.v), kOne8_8), width)
                                         : Div16(MulLow16(Sub16(m.v, vs), kOne8_8), width);

  // The edges divide by their row count plus one, so each reaches its far
  // corner about one row late; the lower half starts again from there.
  const std::int16_t upper_rows = Add16(Sub16(m.y, t.y), 1);
  const std::int16_t long_rows = Add16(Sub16(d.y, t.y), 1);
  const std::int16_t lower_rows = Add16(Sub16(d.y, m.y), 1);
  if (upper_rows == 0 || long_rows == 0 || lower_rows == 0) return;
  // The edges are held by side, as values: the byte stores of a span could
  // otherwise alias them, and every row would reload them from memory.
  const Edge short_edge = StartEdge(t, m, upper_rows);
  const Edge long_edge = StartEdge(t, d, long_rows);
  Edge left = middle_is_left ? short_edge : long_edge;
  Edge right = middle_is_left ? long_edge : short_edge;
  const LaneSteps lanes(du, dv);
  // The segments' addresses taken once: a span's byte stores could alias
  // the segments' own pointers, and every row would read them again.
  const std::uint8_t* texels = texture.data();
  std::uint8_t* image = destination.data();

  // Upper half, rows T to M.
  for (std::int16_t row = t.y;; row = Add16(row, 1)) {
    DrawSpan(row, left, right, du, dv, lanes, texels, image);
    left.Advance();
    right.Advance();
    if (row == m.y) break;
  }

  // Lower half, rows M to D: the middle row is drawn a second time.
  if (middle_is_left) {
    left = StartEdge(m, d, lower_rows);
    right.StepBack();
  } else {
    left.StepBack();
    right.dx = EdgeStep(m.x, d.x, kOne10_6, lower_rows);
  }
  for (std::int16_t row = m.y;; row = Add16(row, 1)) {
    DrawSpan(row, left, right, du, dv, lanes, texels, image);
    left.Advance();
    right.Advance();
    if (row == d.y) break;
  }
}

}  // namespace prism::geometry
