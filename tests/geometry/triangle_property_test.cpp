// Random triangles inside the 16-bit bounds of the fillers (every corner
// within 127 pixels and 127 texels of the others) through both fillers: no
// write leaves rows 0 to 199 and columns 0 to 319, and the pixels drawn are
// those of the exact triangle up to the edge rules of each filler.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>

#include "geometry/clipped_texture_triangle.h"
#include "geometry/texture_triangle.h"
#include "raster_helpers.h"
#include "support/machine_fixture.h"

namespace prism::geometry {
namespace {

constexpr int kTriangles = 600;
constexpr int kBound = 127;

struct Triangle {
  TriangleCorner a, b, c;
};

struct Point2 {
  double x, y;
};

double Cross(Point2 o, Point2 p, Point2 q) { return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x); }

double DistanceToSegment(Point2 p, Point2 s0, Point2 s1) {
  const double dx = s1.x - s0.x, dy = s1.y - s0.y;
  const double length2 = dx * dx + dy * dy;
  const double t = length2 == 0 ? 0 : std::clamp(((p.x - s0.x) * dx + (p.y - s0.y) * dy) / length2, 0.0, 1.0);
  return std::hypot(p.x - (s0.x + t * dx), p.y - (s0.y + t * dy));
}

// The exact triangle: whether a point is inside, how far it is from the
// boundary, and its affine texel coordinates.
class ExactTriangle {
 public:
  explicit ExactTriangle(const Triangle& t)
      : p_{{double(t.a.x), double(t.a.y)}, {double(t.b.x), double(t.b.y)}, {double(t.c.x), double(t.c.y)}},
        u_{double(t.a.u), double(t.b.u), double(t.c.u)},
        v_{double(t.a.v), double(t.b.v), double(t.c.v)},
        area_(Cross(p_[0], p_[1], p_[2])) {}

  bool Degenerate() const { return std::fabs(area_) < 1.0; }
  bool Inside(Point2 q) const {
    const double w0 = Cross(p_[1], p_[2], q), w1 = Cross(p_[2], p_[0], q), w2 = Cross(p_[0], p_[1], q);
    return (w0 >= 0 && w1 >= 0 && w2 >= 0) || (w0 <= 0 && w1 <= 0 && w2 <= 0);
  }
  double BoundaryDistance(Point2 q) const {
    return std::min({DistanceToSegment(q, p_[0], p_[1]), DistanceToSegment(q, p_[1], p_[2]),
                     DistanceToSegment(q, p_[2], p_[0])});
  }
  double Distance(Point2 q) const { return Inside(q) ? 0.0 : BoundaryDistance(q); }
  double Perimeter() const {
    return std::hypot(p_[1].x - p_[0].x, p_[1].y - p_[0].y) + std::hypot(p_[2].x - p_[1].x, p_[2].y - p_[1].y) +
           std::hypot(p_[0].x - p_[2].x, p_[0].y - p_[2].y);
  }
  // The largest change of u or v per pixel along x or y.
  double Gradient() const {
    const auto [u0, v0] = Texel({0, 0});
    const auto [u1, v1] = Texel({1, 0});
    const auto [u2, v2] = Texel({0, 1});
    return std::max({std::fabs(u1 - u0), std::fabs(v1 - v0), std::fabs(u2 - u0), std::fabs(v2 - v0)});
  }
  std::pair<double, double> Texel(Point2 q) const {
    const double w0 = Cross(p_[1], p_[2], q) / area_, w1 = Cross(p_[2], p_[0], q) / area_;
    const double w2 = 1.0 - w0 - w1;
    return {w0 * u_[0] + w1 * u_[1] + w2 * u_[2], w0 * v_[0] + w1 * v_[1] + w2 * v_[2]};
  }

 private:
  Point2 p_[3];
  double u_[3], v_[3];
  double area_;
};

// Corners inside a box of at most 127 x 127 pixels at (x0, y0), texels inside
// a 127 x 127 block of the texture.
Triangle RandomTriangle(std::mt19937& random, int x_low, int x_high, int y_low, int y_high) {
  std::uniform_int_distribution<int> size(1, kBound);
  const int w = size(random), h = size(random);
  const int x0 = std::uniform_int_distribution<int>(x_low, x_high - w)(random);
  const int y0 = std::uniform_int_distribution<int>(y_low, y_high - h)(random);
  const int u0 = std::uniform_int_distribution<int>(4, 255 - kBound)(random);
  const int v0 = std::uniform_int_distribution<int>(4, 255 - kBound)(random);
  std::uniform_int_distribution<int> dx(0, w), dy(0, h), dt(0, kBound);
  const auto corner = [&] {
    return TriangleCorner{static_cast<std::int16_t>(x0 + dx(random)), static_cast<std::int16_t>(y0 + dy(random)),
                          static_cast<std::int16_t>(u0 + dt(random)), static_cast<std::int16_t>(v0 + dt(random))};
  };
  return {corner(), corner(), corner()};
}

struct Tally {
  int triangles = 0;
  long exact = 0, extra = 0, missing = 0;
  double worst_extra = 0, worst_missing = 0;  // distance from the triangle / into it
  double worst_per_perimeter = 0;             // differing pixels per pixel of perimeter
  double perimeter = 0;                       // summed over all triangles
  double worst_texel = 0;                     // texel error well inside, over 1 + gradient
};

enum class Filler { kTextureTriangle, kClipped };

class TrianglePropertyTest : public prism::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    texture_u_.emplace();
    texture_v_.emplace();
    // Two textures that give back u and v (as 1 + texel / 2, never 0).
    for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) {
      (*texture_u_)[static_cast<std::uint16_t>(i)] = static_cast<std::uint8_t>(1 + (i & 0xFF) / 2);
      (*texture_v_)[static_cast<std::uint16_t>(i)] = static_cast<std::uint8_t>(1 + (i >> 8) / 2);
    }
  }
  void TearDown() override {
    texture_u_.reset();
    texture_v_.reset();
    MachineTest::TearDown();
  }

  void Draw(Filler filler, const Triangle& t, const platform::Segment& texture, platform::ChunkyBuffer& buffer) {
    if (filler == Filler::kTextureTriangle) {
      TextureTriangle(t.a, t.b, t.c, texture, buffer);
    } else {
      ClippedTextureTriangle(t.a.x, t.a.y, t.b.x, t.b.y, t.c.x, t.c.y, t.a.u, t.a.v, t.b.u, t.b.v, t.c.u, t.c.v,
                             buffer, texture);
    }
  }

  // Draws the triangle twice (texels u, then v) and compares every pixel of
  // the screen with the exact triangle sampled at (x + 0.5, y), which is
  // where a span from floor(left) to floor(right) is centred.
  void Measure(Filler filler, const Triangle& t, bool require_coverage, Tally& tally) {
    const ExactTriangle exact(t);
    if (exact.Degenerate()) return;
    platform::ChunkyBuffer drawn_u, drawn_v;
    Draw(filler, t, *texture_u_, drawn_u);
    Draw(filler, t, *texture_v_, drawn_v);
    ASSERT_TRUE(test::TailUntouched(drawn_u));
    ASSERT_TRUE(test::TailUntouched(drawn_v));
    // Pixels beyond the triangle's box grown by 4 are far from it: any drawn
    // there is a stray write.
    const int x_low = std::max(0, std::min({int(t.a.x), int(t.b.x), int(t.c.x)}) - 4);
    const int x_high = std::min(319, std::max({int(t.a.x), int(t.b.x), int(t.c.x)}) + 4);
    const int y_low = std::max(0, std::min({int(t.a.y), int(t.b.y), int(t.c.y)}) - 4);
    const int y_high = std::min(199, std::max({int(t.a.y), int(t.b.y), int(t.c.y)}) + 4);
    int drawn_in_box = 0;
    const double gradient = exact.Gradient();
    long extra = 0, missing = 0;
    for (int y = y_low; y <= y_high; ++y) {
      for (int x = x_low; x <= x_high; ++x) {
        const Point2 q{x + 0.5, double(y)};
        // The region to cover is the triangle's part on screen, columns 0 to
        // 319 and rows 0 to 199 as closed bounds.
        const double screen_margin = std::min({q.x, 319.0 - q.x, q.y, 199.0 - q.y});
        const bool inside = exact.Inside(q) && screen_margin >= 0;
        const std::uint8_t pu = test::Pixel(drawn_u, x, y);
        const bool drawn = pu != 0;
        ASSERT_EQ(drawn, test::Pixel(drawn_v, x, y) != 0);
        drawn_in_box += drawn;
        tally.exact += inside;
        if (drawn && !inside) {
          ++extra;
          tally.worst_extra = std::max({tally.worst_extra, exact.Distance(q), -screen_margin});
        }
        const double depth = std::min(exact.BoundaryDistance(q), screen_margin);
        if (!drawn && inside && require_coverage) {
          ++missing;
          tally.worst_missing = std::max(tally.worst_missing, depth);
        }
        if (drawn && inside && depth > 3.0) {
          const auto [u, v] = exact.Texel(q);
          const double du = std::fabs((pu - 1) * 2 - u), dv = std::fabs((test::Pixel(drawn_v, x, y) - 1) * 2 - v);
          tally.worst_texel = std::max(tally.worst_texel, std::max(du, dv) / (1.0 + gradient));
        }
      }
    }
    const int stray = test::CountDrawn(drawn_u) - drawn_in_box;
    EXPECT_EQ(stray, 0);
    if (stray > 0) tally.worst_extra = std::max(tally.worst_extra, 4.0);
    tally.extra += extra;
    tally.missing += missing;
    tally.perimeter += exact.Perimeter();
    tally.worst_per_perimeter = std::max(tally.worst_per_perimeter, (extra + missing) / exact.Perimeter());
    ++tally.triangles;
  }

  void Report(const char* what, const Tally& t) {
    std::printf("%s: %d triangles, %ld exact pixels, %ld extra (worst %.2f px out), %ld missing (worst %.2f px in), "
                "%.2f differing per perimeter pixel (worst triangle %.2f), worst texel error %.1f x (1 + gradient)\n",
                what, t.triangles, t.exact, t.extra, t.worst_extra, t.missing, t.worst_missing,
                (t.extra + t.missing) / t.perimeter, t.worst_per_perimeter, t.worst_texel);
  }

  std::optional<platform::Segment> texture_u_, texture_v_;
};

// The bounds of each filler's edge rules, with the measured worst in
// comments (600 triangles per run).
struct Limits {
  double extra_out;           // how far outside a drawn pixel may lie
  double missing_in;          // how far inside a pixel may be left out
  double mean_per_perimeter;  // differing pixels per pixel of perimeter
  double worst_per_perimeter;
  double texel;               // texel error well inside, over 1 + gradient
};

// Spans run from floor(left) to floor(right) of edges stepped with exact
// divisors: a pixel beyond the centre-sampled triangle on each side of a
// row, none missing (measured 0.74, 0, 0.31, 0.76, 2.0).
constexpr Limits kTextureTriangleLimits{1.0, 1.0, 0.4, 1.0, 3.0};
// The edges divide by their rows plus one and reach their corners a row
// late, and x is 10.6 (measured 1.86, 0.90, 0.46, 1.19, 2.5; across the
// screen's edges 1.85, 1.14, 0.17, 0.92, 2.7).
constexpr Limits kFillLimits{2.0, 1.5, 0.6, 1.5, 3.5};

void ExpectWithin(const Tally& tally, const Limits& limits, bool coverage) {
  EXPECT_LE(tally.worst_extra, limits.extra_out);
  EXPECT_LE((tally.extra + tally.missing) / tally.perimeter, limits.mean_per_perimeter);
  EXPECT_LE(tally.worst_per_perimeter, limits.worst_per_perimeter);
  EXPECT_LE(tally.worst_texel, limits.texel);
  if (coverage) {
    EXPECT_LE(tally.worst_missing, limits.missing_in);
  }
}

TEST_F(TrianglePropertyTest, TextureTriangleOnScreenCoversTheExactTriangle) {
  std::mt19937 random(1994);
  Tally tally;
  for (int i = 0; i < kTriangles; ++i) {
    Measure(Filler::kTextureTriangle, RandomTriangle(random, 0, 319, 0, 199), true, tally);
    if (HasFatalFailure()) return;
  }
  Report("TextureTriangle", tally);
  EXPECT_GT(tally.triangles, kTriangles * 9 / 10);
  ExpectWithin(tally, kTextureTriangleLimits, true);
}

TEST_F(TrianglePropertyTest, ClippedFillOnScreenCoversTheExactTriangle) {
  std::mt19937 random(1995);
  Tally tally;
  for (int i = 0; i < kTriangles; ++i) {
    Measure(Filler::kClipped, RandomTriangle(random, 0, 319, 0, 199), true, tally);
    if (HasFatalFailure()) return;
  }
  Report("FillTexturedTriangle", tally);
  EXPECT_GT(tally.triangles, kTriangles * 9 / 10);
  ExpectWithin(tally, kFillLimits, true);
}

// Off the screen's sides the clipper keeps the part on screen; the
// unclipped filler drops spans that start left of column 0 and whole faces
// whose widest row does, so it is held only to drawing nothing beside the
// exact triangle.
TEST_F(TrianglePropertyTest, TrianglesAcrossTheScreenEdgesStayInsideTheImage) {
  std::mt19937 random(1996);
  Tally clipped, unclipped;
  for (int i = 0; i < kTriangles; ++i) {
    const Triangle t = RandomTriangle(random, -kBound, 319 + kBound, -kBound, 199 + kBound);
    Measure(Filler::kClipped, t, true, clipped);
    Measure(Filler::kTextureTriangle, t, false, unclipped);
    if (HasFatalFailure()) return;
  }
  Report("ClippedTextureTriangle across the edges", clipped);
  Report("TextureTriangle across the edges", unclipped);
  ExpectWithin(clipped, kFillLimits, true);
  ExpectWithin(unclipped, kTextureTriangleLimits, false);
}

}  // namespace
}  // namespace prism::geometry
