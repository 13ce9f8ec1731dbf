#include "geometry/clipped_texture_triangle.h"

#include <array>

#include "geometry/fill_textured_triangle.h"
#include "geometry/triangle_corner.h"
#include "geometry/word_arithmetic.h"

namespace prism::geometry {

namespace {

constexpr std::int16_t kLastColumn = platform::kChunkyWidth - 1;
constexpr std::int16_t kLastRow = platform::kChunkyHeight - 1;

// Each of the four boundaries can add one corner to the three.
constexpr int kMaxPolygonCorners = 8;

struct Polygon {
  std::array<TriangleCorner, kMaxPolygonCorners> corner;
  int count = 0;
};

enum class Axis { kX, kY };

struct Boundary {
  Axis axis;
  std::int16_t value;
  bool keep_above;  // inside is >= value, else <= value
};

std::int16_t Along(const TriangleCorner& p, Axis axis) { return axis == Axis::kX ? p.x : p.y; }

bool Inside(const TriangleCorner& p, const Boundary& b) {
  const std::int16_t s = Along(p, b.axis);
  return b.keep_above ? s >= b.value : s <= b.value;
}

// previous + (current - previous) x (boundary - previous) div (current -
// previous) along the clipped axis: the product keeps its low 16 bits, then
// a signed truncating division. The two corners lie on opposite sides, so
// the divisor is never 0.
std::int16_t Interpolate(std::int16_t previous, std::int16_t current, std::int16_t numerator,
                         std::int16_t denominator) {
  return Add16(previous, Div16(MulLow16(Sub16(current, previous), numerator), denominator));
}

TriangleCorner Crossing(const TriangleCorner& previous, const TriangleCorner& current, const Boundary& b) {
  const std::int16_t numerator = Sub16(b.value, Along(previous, b.axis));
  const std::int16_t denominator = Sub16(Along(current, b.axis), Along(previous, b.axis));
  TriangleCorner crossing;
  crossing.u = Interpolate(previous.u, current.u, numerator, denominator);
  crossing.v = Interpolate(previous.v, current.v, numerator, denominator);
  if (b.axis == Axis::kX) {
    crossing.x = b.value;
    crossing.y = Interpolate(previous.y, current.y, numerator, denominator);
  } else {
    crossing.x = Interpolate(previous.x, current.x, numerator, denominator);
    crossing.y = b.value;
  }
  return crossing;
}

void Emit(Polygon& out, const TriangleCorner& p) {
  if (out.count < kMaxPolygonCorners) out.corner[out.count++] = p;
}

// One Sutherland-Hodgman pass: edges from the last corner to the first and
// then onward.
Polygon ClipAgainst(const Polygon& in, const Boundary& b) {
  Polygon out;
  if (in.count == 0) return out;
  const TriangleCorner* previous = &in.corner[in.count - 1];
  for (int i = 0; i < in.count; ++i) {
    const TriangleCorner& current = in.corner[i];
    const bool previous_inside = Inside(*previous, b);
    const bool current_inside = Inside(current, b);
    if (previous_inside && current_inside) {
      Emit(out, current);
    } else if (previous_inside) {
      Emit(out, Crossing(*previous, current, b));
    } else if (current_inside) {
      Emit(out, Crossing(*previous, current, b));
      Emit(out, current);
    }
    previous = &current;
  }
  return out;
}

bool OnScreen(std::int16_t x, std::int16_t y) { return x >= 0 && x <= kLastColumn && y >= 0 && y <= kLastRow; }

// Most of the ball's faces lie wholly off the screen. Those that lie beyond
// the left or the right edge come out of the first two passes with no
// corner; one whose columns are all on the screen passes those unchanged,
// and is gone after the third or fourth if it lies wholly above or below.
// Only those cases are taken early: after a cut in x, a crossing's y comes
// from 16-bit arithmetic that can wrap, and the passes must decide.
bool ClipsToNothing(std::int16_t xa, std::int16_t ya, std::int16_t xb, std::int16_t yb, std::int16_t xc,
                    std::int16_t yc) {
  if (xa < 0 && xb < 0 && xc < 0) return true;
  if (xa > kLastColumn && xb > kLastColumn && xc > kLastColumn) return true;
  const bool columns_on_screen = xa >= 0 && xa <= kLastColumn && xb >= 0 && xb <= kLastColumn && xc >= 0 &&
                                 xc <= kLastColumn;
  if (!columns_on_screen) return false;
  return (ya < 0 && yb < 0 && yc < 0) || (ya > kLastRow && yb > kLastRow && yc > kLastRow);
}

}  // namespace

void ClippedTextureTriangle(std::int16_t xa, std::int16_t ya, std::int16_t xb, std::int16_t yb, std::int16_t xc,
                            std::int16_t yc, std::int16_t ua, std::int16_t va, std::int16_t ub, std::int16_t vb,
                            std::int16_t uc, std::int16_t vc, platform::ChunkyBuffer& destination,
                            const platform::Segment& texture) {
  FillTexture = &texture;
  if (OnScreen(xa, ya) && OnScreen(xb, yb) && OnScreen(xc, yc)) {
    FillTexturedTriangle(xa, ya, xb, yb, xc, yc, va, ua, vb, ub, vc, uc, destination);
    return;
  }

  if (ClipsToNothing(xa, ya, xb, yb, xc, yc)) return;

  Polygon polygon;
  polygon.corner[0] = {xa, ya, ua, va};
  polygon.corner[1] = {xb, yb, ub, vb};
  polygon.corner[2] = {xc, yc, uc, vc};
  polygon.count = 3;
  static constexpr std::array<Boundary, 4> kScreenEdges = {{{Axis::kX, 0, true},
                                                            {Axis::kX, kLastColumn, false},
                                                            {Axis::kY, 0, true},
                                                            {Axis::kY, kLastRow, false}}};
  for (const Boundary& boundary : kScreenEdges) polygon = ClipAgainst(polygon, boundary);
  if (polygon.count < 3) return;

  const TriangleCorner& p0 = polygon.corner[0];
  for (int i = 1; i + 1 < polygon.count; ++i) {
    const TriangleCorner& p1 = polygon.corner[i];
    const TriangleCorner& p2 = polygon.corner[i + 1];
    FillTexturedTriangle(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p0.v, p0.u, p1.v, p1.u, p2.v, p2.u, destination);
  }
}

}  // namespace prism::geometry
