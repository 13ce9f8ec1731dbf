#include "geometry/texture_triangle.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "geometry/word_arithmetic.h"
#include "platform/segment_gather.h"

namespace prism::geometry {

namespace {

// Faces span rows 0 to 200 below the top corner, and a row's texel offsets
// columns 0 to 320.
constexpr std::uint16_t kEdgeRows = 201;
constexpr std::uint16_t kRowOffsetEntries = 321;
constexpr std::uint32_t kLastColumn = platform::kChunkyWidth - 1;
constexpr std::int32_t kOne8_8 = 256;

// x, u and v of an edge on one row, or their steps from a row to the next,
// each value x 256.
struct EdgePoint {
  std::int32_t x, u, v;
};

EdgePoint StartOf(const TriangleCorner& p) {
  return {std::int32_t{p.x} * kOne8_8, std::int32_t{p.u} * kOne8_8, std::int32_t{p.v} * kOne8_8};
}

// The step per row from p toward q over `rows` rows. Called only when
// rows > 0: a horizontal edge has no step to divide out.
EdgePoint StepOf(const TriangleCorner& p, const TriangleCorner& q, std::int32_t rows) {
  return {((std::int32_t{q.x} - p.x) * kOne8_8) / rows, ((std::int32_t{q.u} - p.u) * kOne8_8) / rows,
          ((std::int32_t{q.v} - p.v) * kOne8_8) / rows};
}

// `times` steps on from `at`, wrapping like the 32-bit sums of one step a
// row.
EdgePoint Stepped(const EdgePoint& at, const EdgePoint& step, std::int32_t times) {
  return {Add32(at.x, Mul32(step.x, times)), Add32(at.u, Mul32(step.u, times)), Add32(at.v, Mul32(step.v, times))};
}

// The texel offset of an 8.8 position: row v div 256, column u div 256,
// kept to 16 bits like the texture segment's offsets.
std::uint16_t TexelOffset(std::int32_t u, std::int32_t v) {
  return static_cast<std::uint16_t>((v / kOne8_8) * kTextureSide + u / kOne8_8);
}

bool AboveUnsigned(const TriangleCorner& p, const TriangleCorner& q) {
  return static_cast<std::uint16_t>(p.y) < static_cast<std::uint16_t>(q.y);
}

// The texel offsets along a row from the middle row's left end. A span
// reads them from entry 0 to its own width, and spans of other rows can be
// a pixel or two wider than the middle row; so entries are added as the
// spans reach them, as far as the widest one drawn (at least two, and the
// middle row's width and two more from the start) and never much further.
// Filling all 321 for every face cost more than drawing the flat object's
// small faces.
struct RowOffsets {
  std::int32_t u, v;
  std::int32_t du, dv;
  std::uint16_t base = 0;
  std::uint32_t filled = 0;
  std::array<std::uint16_t, kRowOffsetEntries> entry;

  void FillTo(std::uint32_t last) {
    for (; filled <= last; ++filled) {
      entry[filled] = static_cast<std::uint16_t>(TexelOffset(u, v) - base);
      u = Add32(u, du);
      v = Add32(v, dv);
    }
  }
};

// A row's steps: the left edge's x, u and v and the right edge's x.
struct RowStep {
  EdgePoint left;
  std::int32_t right_x;
};

// The span's first four pixels with no guess at its width, the ones past its
// end put back as they were: the flat object's faces are slivers, and all
// but about one row in forty is four pixels wide or less. (The four bytes
// are inside the 64 KB image, as a span ends by offset 63,999.)
void DrawFirstFour(std::uint8_t* pixel, const std::uint8_t* texels, std::uint16_t start_texel,
                   const RowOffsets& offsets, std::uint32_t span_width) {
  std::uint32_t four = 0;
  for (int k = 0; k < 4; ++k) {
    four |= std::uint32_t{texels[static_cast<std::uint16_t>(start_texel + offsets.entry[k])]} << (8 * k);
  }
  // Ones over the bytes to keep; a width of three or more keeps none.
  const std::uint32_t drawn = span_width < 3 ? span_width + 1 : 4;
  const auto keep = static_cast<std::uint32_t>(~std::uint64_t{0} << (8 * drawn));
  std::uint32_t old;
  std::memcpy(&old, pixel, sizeof old);
  old = (old & keep) | (four & ~keep);
  std::memcpy(pixel, &old, sizeof old);
}

// Rows 0 to `height` below the top row, the edges stepping on after each:
// by steps[0] after the rows above the middle row, by steps[1] after the
// others. The step is looked up rather than the rows run in two loops, so
// that a face's rows end in one guess, not two.
void DrawRows(std::uint16_t height, std::uint16_t middle, std::int16_t top_row, EdgePoint left, std::int32_t right_x,
              const std::array<RowStep, 2>& steps, RowOffsets& offsets, const platform::Segment& texture,
              platform::ChunkyBuffer& destination) {
  // The texture is a whole segment indexed by 16-bit offsets. A drawn span
  // lies in rows 0 to 199 and columns 0 to 319, so its pixel offsets stay
  // below 64,000 and need no wrap-around.
  const std::uint8_t* texels = texture.data();
  std::uint8_t* image = destination.data();
  for (std::uint16_t k = 0; k <= height; ++k) {
    const std::int16_t row = Add16(top_row, static_cast<std::int16_t>(k));
    // Shifted as unsigned numbers: an edge left of column 0 gives a huge
    // first column and the whole span is skipped; a right end past the
    // screen stops at its last column.
    const std::uint32_t first = static_cast<std::uint32_t>(left.x) >> 8;
    std::uint32_t last = static_cast<std::uint32_t>(right_x) >> 8;
    if (last > kLastColumn) last = kLastColumn;
    if (row >= 0 && row < platform::kChunkyHeight && first <= last) {
      const std::uint32_t span_width = last - first;
      offsets.FillTo(span_width);
      const std::uint16_t start_texel = TexelOffset(left.u, left.v);
      std::uint8_t* pixel = image + row * platform::kChunkyWidth + first;
      std::uint32_t j = 0;
      // The texels of a span are read ahead of its pixels' stores here, so
      // not when the face is drawn into its own texture.
      if (texels != image) {
#if defined(__SSE2__)
        // Eight texel offsets to a vector, wrapping at 16 bits, their
        // texels read one by one.
        const __m128i start = _mm_set1_epi16(static_cast<std::int16_t>(start_texel));
        for (; j + 8 <= span_width + 1; j += 8) {
          const __m128i eight_offsets =
              _mm_add_epi16(start, _mm_loadu_si128(reinterpret_cast<const __m128i*>(offsets.entry.data() + j)));
          const std::uint64_t eight = platform::GatherBytes8(texels, eight_offsets);
          std::memcpy(pixel + j, &eight, sizeof eight);
        }
#endif
        if (j == 0) {
          DrawFirstFour(pixel, texels, start_texel, offsets, span_width);
          j = 4;
        }
      }
      for (; j <= span_width; ++j) {
        pixel[j] = texels[static_cast<std::uint16_t>(start_texel + offsets.entry[j])];
      }
    }
    const RowStep& step = steps[k >= middle];
    left = Stepped(left, step.left, 1);
    right_x = Add32(right_x, step.right_x);
  }
}

}  // namespace

void TextureTriangle(TriangleCorner a, TriangleCorner b, TriangleCorner c, const platform::Segment& texture,
                     platform::ChunkyBuffer& destination) {
  // Sort top to bottom comparing y as unsigned words: a corner above row 0
  // sorts last, and the face then comes out taller than 200 rows. Each
  // corner is one 64-bit word for it, so that a swap is a masked exchange
  // rather than a branch, which would be a guess for most faces. (The
  // compiler's builtin, which std::bit_cast is made of: the web build's C++
  // library has no bit_cast.)
  std::uint64_t pa = __builtin_bit_cast(std::uint64_t, a);
  std::uint64_t pb = __builtin_bit_cast(std::uint64_t, b);
  std::uint64_t pc = __builtin_bit_cast(std::uint64_t, c);
  const auto swap_if = [](bool swap, std::uint64_t& p, std::uint64_t& q) {
    const std::uint64_t differing = (p ^ q) & (std::uint64_t{0} - std::uint64_t{swap});
    p ^= differing;
    q ^= differing;
  };
  const auto above = [](std::uint64_t p, std::uint64_t q) {
    return AboveUnsigned(__builtin_bit_cast(TriangleCorner, p), __builtin_bit_cast(TriangleCorner, q));
  };
  for (int pass = 0; pass < 2; ++pass) {
    swap_if(above(pc, pb), pc, pb);
    swap_if(above(pb, pa), pb, pa);
    swap_if(above(pc, pa), pc, pa);
  }
  a = __builtin_bit_cast(TriangleCorner, pa);
  b = __builtin_bit_cast(TriangleCorner, pb);
  c = __builtin_bit_cast(TriangleCorner, pc);
  if (a.y == b.y && static_cast<std::uint16_t>(a.x) > static_cast<std::uint16_t>(b.x)) std::swap(a, b);

  const std::uint16_t height = static_cast<std::uint16_t>(c.y - a.y);
  const std::uint16_t middle = static_cast<std::uint16_t>(b.y - a.y);
  if (height >= kEdgeRows) return;

  // The long edge runs A to C, the short edge A to B and then B to C. Each
  // is stepped row by row as the draw goes down, with its value at the
  // middle row worked out first.
  const EdgePoint long_step = height > 0 ? StepOf(a, c, height) : EdgePoint{};
  const EdgePoint upper_step = middle > 0 ? StepOf(a, b, middle) : EdgePoint{};
  const EdgePoint lower_step = height > middle ? StepOf(b, c, height - middle) : EdgePoint{};
  const EdgePoint long_top = StartOf(a);
  const EdgePoint short_top = middle == 0 ? StartOf(b) : StartOf(a);
  const EdgePoint long_middle = Stepped(long_top, long_step, middle);
  const EdgePoint short_middle = Stepped(short_top, upper_step, middle);

  // The middle row is the widest; it decides which edge is on the left,
  // comparing the 8.8 x values as unsigned numbers.
  const bool long_is_left = static_cast<std::uint32_t>(long_middle.x) < static_cast<std::uint32_t>(short_middle.x);
  const EdgePoint& left_middle = long_is_left ? long_middle : short_middle;
  const EdgePoint& right_middle = long_is_left ? short_middle : long_middle;

  // The texture gradients along a row, from the middle row. The divisor is
  // the 8.8 width plus one, so that the last texel of a span stays inside
  // the span's texel range.
  const std::int32_t width = right_middle.x / kOne8_8 - left_middle.x / kOne8_8;
  const std::int32_t divisor = Add32(Sub32(right_middle.x, left_middle.x), 1);
  if (divisor <= 0 || width >= kRowOffsetEntries) return;
  const std::int32_t du = Mul32(Sub32(right_middle.u, left_middle.u), kOne8_8) / divisor;
  const std::int32_t dv = Mul32(Sub32(right_middle.v, left_middle.v), kOne8_8) / divisor;

  // (Its entries are left unset: they are written before they are read.)
  RowOffsets offsets;
  offsets.u = left_middle.u;
  offsets.v = left_middle.v;
  offsets.du = du;
  offsets.dv = dv;
  offsets.base = TexelOffset(offsets.u, offsets.v);
  // As far as the middle row and two more, which most spans stay within, so
  // that a row seldom has to add any: whether it must would be a guess; and
  // at least the four that every span reads.
  const std::uint32_t fill_to = width >= 0 ? static_cast<std::uint32_t>(width) + 2 : 0;
  offsets.FillTo(std::clamp<std::uint32_t>(fill_to, 3, kRowOffsetEntries - 1));

  // Each row needs the left edge's x, u and v and the right edge's x. The
  // short edge takes its second step from the middle row on.
  const RowStep upper_rows = {long_is_left ? long_step : upper_step, long_is_left ? upper_step.x : long_step.x};
  const RowStep lower_rows = {long_is_left ? long_step : lower_step, long_is_left ? lower_step.x : long_step.x};
  const std::array<RowStep, 2> steps = {upper_rows, lower_rows};
  DrawRows(height, middle, a.y, long_is_left ? long_top : short_top, long_is_left ? short_top.x : long_top.x, steps,
           offsets, texture, destination);
}

}  // namespace prism::geometry
