#include "geometry/texture_triangle.h"

#include <array>
#include <cstdint>
#include <utility>

#include "geometry/word_arithmetic.h"

namespace prism::geometry {

namespace {

// Rows 0 to 200 below the top corner, and offsets for columns 0 to 320 of a
// span.
constexpr std::uint16_t kEdgeRows = 201;
constexpr std::uint16_t kRowOffsetEntries = 321;
constexpr std::uint32_t kLastColumn = platform::kChunkyWidth - 1;
constexpr std::int32_t kOne8_8 = 256;

// x, u and v of one edge per row, each value x 256.
struct EdgeTable {
  std::array<std::int32_t, kEdgeRows> x, u, v;
};

void StartEdge(EdgeTable& edge, const TriangleCorner& p) {
  edge.x[0] = std::int32_t{p.x} * kOne8_8;
  edge.u[0] = std::int32_t{p.u} * kOne8_8;
  edge.v[0] = std::int32_t{p.v} * kOne8_8;
}

// Rows first_row + 1 to last_row step from p toward q over `rows` rows.
// Called only when rows > 0: a horizontal edge has no step to divide out.
void StepEdge(EdgeTable& edge, std::uint16_t first_row, std::uint16_t last_row, const TriangleCorner& p,
              const TriangleCorner& q, std::int32_t rows) {
  const std::int32_t dx = ((std::int32_t{q.x} - p.x) * kOne8_8) / rows;
  const std::int32_t du = ((std::int32_t{q.u} - p.u) * kOne8_8) / rows;
  const std::int32_t dv = ((std::int32_t{q.v} - p.v) * kOne8_8) / rows;
  for (std::uint16_t k = first_row + 1; k <= last_row; ++k) {
    edge.x[k] = Add32(edge.x[k - 1], dx);
    edge.u[k] = Add32(edge.u[k - 1], du);
    edge.v[k] = Add32(edge.v[k - 1], dv);
  }
}

// The texel offset of an 8.8 position: row v div 256, column u div 256,
// kept to 16 bits like the texture segment's offsets.
std::uint16_t TexelOffset(std::int32_t u, std::int32_t v) {
  return static_cast<std::uint16_t>((v / kOne8_8) * kTextureSide + u / kOne8_8);
}

bool AboveUnsigned(const TriangleCorner& p, const TriangleCorner& q) {
  return static_cast<std::uint16_t>(p.y) < static_cast<std::uint16_t>(q.y);
}

}  // namespace

void TextureTriangle(TriangleCorner a, TriangleCorner b, TriangleCorner c, const platform::Segment& texture,
                     platform::ChunkyBuffer& destination) {
  // Sort top to bottom comparing y as unsigned words: a corner above row 0
  // sorts last, and the face then comes out taller than the tables.
  for (int pass = 0; pass < 2; ++pass) {
    if (AboveUnsigned(c, b)) std::swap(c, b);
    if (AboveUnsigned(b, a)) std::swap(b, a);
    if (AboveUnsigned(c, a)) std::swap(c, a);
  }
  if (a.y == b.y && static_cast<std::uint16_t>(a.x) > static_cast<std::uint16_t>(b.x)) std::swap(a, b);

  const std::uint16_t height = static_cast<std::uint16_t>(c.y - a.y);
  const std::uint16_t middle = static_cast<std::uint16_t>(b.y - a.y);
  if (height >= kEdgeRows) return;

  // The long edge runs A to C, the short edge A to B and then B to C.
  EdgeTable long_edge;
  EdgeTable short_edge;
  StartEdge(long_edge, a);
  if (height > 0) StepEdge(long_edge, 0, height, a, c, height);
  StartEdge(short_edge, middle == 0 ? b : a);
  if (middle > 0) StepEdge(short_edge, 0, middle, a, b, middle);
  if (height > middle) StepEdge(short_edge, middle, height, b, c, height - middle);

  // The middle row is the widest; it decides which edge is on the left,
  // comparing the 8.8 x values as unsigned numbers.
  const bool long_is_left =
      static_cast<std::uint32_t>(long_edge.x[middle]) < static_cast<std::uint32_t>(short_edge.x[middle]);
  const EdgeTable& left = long_is_left ? long_edge : short_edge;
  const EdgeTable& right = long_is_left ? short_edge : long_edge;

  // The texture gradients along a row, from the middle row. The divisor is
  // the 8.8 width plus one, so that the last texel of a span stays inside
  // the span's texel range.
  const std::int32_t width = right.x[middle] / kOne8_8 - left.x[middle] / kOne8_8;
  const std::int32_t divisor = Add32(Sub32(right.x[middle], left.x[middle]), 1);
  if (divisor <= 0 || width >= kRowOffsetEntries) return;
  const std::int32_t du = Mul32(Sub32(right.u[middle], left.u[middle]), kOne8_8) / divisor;
  const std::int32_t dv = Mul32(Sub32(right.v[middle], left.v[middle]), kOne8_8) / divisor;

  // Every entry is filled, not only the middle row's width: a span one or
  // two pixels wider than that row reads entries past it.
  std::array<std::uint16_t, kRowOffsetEntries> row_offset;
  std::int32_t u = left.u[middle];
  std::int32_t v = left.v[middle];
  const std::uint16_t base = TexelOffset(u, v);
  for (std::uint16_t j = 0; j < kRowOffsetEntries; ++j) {
    row_offset[j] = static_cast<std::uint16_t>(TexelOffset(u, v) - base);
    u = Add32(u, du);
    v = Add32(v, dv);
  }

  // Both blocks are whole segments indexed by 16-bit offsets; plain
  // pointers keep the byte stores from reloading the blocks' addresses.
  const std::uint8_t* texels = texture.data();
  std::uint8_t* pixels = destination.data();
  for (std::uint16_t k = 0; k <= height; ++k) {
    const std::int16_t row = Add16(a.y, static_cast<std::int16_t>(k));
    if (row < 0 || row >= platform::kChunkyHeight) continue;
    const std::uint16_t start_texel = TexelOffset(left.u[k], left.v[k]);
    // Shifted as unsigned numbers: an edge left of column 0 gives a huge
    // start and the whole span is skipped; a right end past the screen
    // stops at its last column.
    const std::uint32_t xl = static_cast<std::uint32_t>(left.x[k]) >> 8;
    std::uint32_t xr = static_cast<std::uint32_t>(right.x[k]) >> 8;
    if (xr > kLastColumn) xr = kLastColumn;
    const std::uint16_t row_start = static_cast<std::uint16_t>(row * platform::kChunkyWidth);
    for (std::uint32_t x = xl; x <= xr; ++x) {
      const std::uint16_t texel = static_cast<std::uint16_t>(start_texel + row_offset[x - xl]);
      pixels[static_cast<std::uint16_t>(row_start + x)] = texels[texel];
    }
  }
}

}  // namespace prism::geometry
