#include "geometry/project_point.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/trig_tables.h"

namespace prism::geometry {
namespace {

class ProjectPointTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildTrigTables(); }
};

struct Point {
  std::int16_t x, y, z, cx, cy;
};

TEST_F(ProjectPointTest, ZeroAnglesAndScale256MirrorThePointAroundTheOrigin) {
  const Point points[] = {
      {0, 0, 0, 160, 100}, {100, -50, 7, 160, 100}, {-3, 3, -9, 0, 0}, {1000, 999, -1000, 10, -20}, {-125, 125, 1, 128, 128},
  };
  for (const auto& p : points) {
    const ProjectedPoint s = ProjectPoint(p.x, p.y, p.z, p.cx, p.cy, 0, 0, 0, 256);
    EXPECT_EQ(s.sx, p.cx - p.x) << p.x;
    EXPECT_EQ(s.sy, p.cy - p.y) << p.y;
    EXPECT_EQ(s.depth, p.z);
  }
}

struct Projection {
  const char* why;
  Point point;
  std::uint16_t a, b, c;
  std::int16_t scale;
  std::int16_t sx, sy, depth;
};

// Worked by hand from the rules: each product divided by 1,000 on its own and
// truncated toward zero, the projection divided by -256 and truncated toward
// zero, sums kept to 16 bits.
TEST_F(ProjectPointTest, TruncatesEveryProductAndTheProjectionTowardZero) {
  const Projection cases[] = {
      // x2 = 7 x 866 / 1000 = 6, y2 = 7 x 500 / 1000 = 3.
      {"positive products truncate down", {7, 0, 0, 100, 100}, 0, 30, 0, 256, 94, 97, 0},
      // x2 = -6 and y2 = -3, not -7 and -4 as flooring would give.
      {"negative products truncate up", {-7, 0, 0, 100, 100}, 0, 30, 0, 256, 106, 103, 0},
      // z1 = 1 x 707 / 1000 + 1 x 707 / 1000 = 0 + 0: divided before adding.
      {"terms divided separately", {0, 1, 1, 50, 50}, 45, 0, 0, 256, 50, 50, 0},
      // 255 / -256 is 0 by truncation; a shift would give -1.
      {"projection is a division, not a shift", {1, -1, 0, 50, 50}, 0, 0, 0, 255, 50, 50, 0},
      // y2 = 21210 + 21210 = 42420, kept to 16 bits: -23116; -23116 / -256 = 90.
      {"sums wrap to 16 bits", {30000, 30000, 0, 0, 0}, 0, 45, 0, 1, 0, 90, 0},
      // About x by 90: y1 = -z, z1 = y; then about y by 90: x3 = z1, z3 = -x2.
      {"axis order x, z, y", {10, 20, 30, 0, 0}, 90, 0, 90, 256, -20, 30, -10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const ProjectedPoint s = ProjectPoint(c.point.x, c.point.y, c.point.z, c.point.cx, c.point.cy, c.a, c.b, c.c, c.scale);
    EXPECT_EQ(s.sx, c.sx);
    EXPECT_EQ(s.sy, c.sy);
    EXPECT_EQ(s.depth, c.depth);
  }
}

// The texture-coordinate pass relies on this: a normal of length up to 125,
// at any angles, lands within 124 of the centre, so U and V stay in 4 to 252.
TEST_F(ProjectPointTest, Scale255KeepsANormalOfLength125Within124OfTheOrigin) {
  const std::int16_t normals[][3] = {{125, 0, 0},  {0, 125, 0},   {0, 0, 125},    {-125, 0, 0}, {0, -125, 0},
                                     {72, 72, 72}, {-88, 88, 0},  {0, -88, -88},  {102, -72, 0}, {-51, 51, -102}};
  for (const auto& n : normals) {
    ASSERT_LE(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 125 * 125);
    for (std::uint16_t a = 0; a <= 360; a += 15) {
      for (std::uint16_t b = 0; b <= 360; b += 15) {
        for (std::uint16_t c = 0; c <= 360; c += 15) {
          const ProjectedPoint s = ProjectPoint(n[0], n[1], n[2], 0, 0, a, b, c, 255);
          ASSERT_LE(std::abs(s.sx), 124) << a << " " << b << " " << c;
          ASSERT_LE(std::abs(s.sy), 124) << a << " " << b << " " << c;
          ASSERT_GE(s.sx + 128, 4);
          ASSERT_LE(s.sy + 128, 252);
        }
      }
    }
  }
}

// Against the same rotations in real arithmetic: the integer result may be
// off only by the documented rounding, up to two units per term.
TEST_F(ProjectPointTest, FollowsTheRealRotationWithinTheRoundingOfItsTerms) {
  const double kDegree = std::acos(-1.0) / 180.0;
  for (std::uint16_t a = 0; a <= 360; a += 40) {
    for (std::uint16_t b = 5; b <= 360; b += 50) {
      for (std::uint16_t c = 10; c <= 360; c += 35) {
        const double x = 700, y = -400, z = 250;
        const double y1 = y * std::cos(a * kDegree) - z * std::sin(a * kDegree);
        const double z1 = y * std::sin(a * kDegree) + z * std::cos(a * kDegree);
        const double x2 = x * std::cos(b * kDegree) - y1 * std::sin(b * kDegree);
        const double y2 = x * std::sin(b * kDegree) + y1 * std::cos(b * kDegree);
        const double z3 = z1 * std::cos(c * kDegree) - x2 * std::sin(c * kDegree);
        const double x3 = x2 * std::cos(c * kDegree) + z1 * std::sin(c * kDegree);
        const ProjectedPoint s = ProjectPoint(700, -400, 250, 0, 0, a, b, c, 256);
        EXPECT_NEAR(s.sx, -x3, 8.0);
        EXPECT_NEAR(s.sy, -y2, 8.0);
        EXPECT_NEAR(s.depth, z3, 8.0);
      }
    }
  }
}

// The batch must give each point exactly what ProjectPoint gives it, with the
// tables' scale (where divisions are by a constant) and with another one, and
// with products that wrap at 16 bits.
TEST_F(ProjectPointTest, ProjectPointsGivesEachPointWhatProjectPointGivesIt) {
  const std::vector<std::int16_t> xs = {0, 1, -1, 125, -125, 700, 32'767, -32'768, 12'345};
  const std::vector<std::int16_t> ys = {0, -1, 1, 90, -400, 250, -32'768, 32'767, -9'876};
  const std::vector<std::int16_t> zs = {0, 1, 1, -88, 250, -400, 32'767, 32'767, 4'321};
  struct View {
    std::int16_t cx, cy;
    std::uint16_t a, b, c;
    std::int16_t scale;
    std::int16_t trig_scale;
  };
  const std::array<View, 6> views = {{{0, 0, 0, 0, 0, 256, 1'000},
                                      {128, 128, 1, 1, 1, 255, 1'000},
                                      {160, 100, 82, 14, 300, 52, 1'000},
                                      {-32'768, 32'767, 360, 359, 181, 32'767, 1'000},
                                      {128, 128, 45, 90, 135, 255, 999},
                                      {7, -3, 17, 200, 333, -11, 1}}};
  const std::int16_t saved_trig_scale = TrigScale;
  for (const View& v : views) {
    TrigScale = v.trig_scale;
    // One slot more than the points: it must be left alone.
    std::vector<std::int16_t> sx(xs.size() + 1, 0x5A5A), sy(xs.size() + 1, 0x5A5A);
    ProjectPoints(xs, ys, zs, v.cx, v.cy, v.a, v.b, v.c, v.scale, sx, sy);
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const ProjectedPoint one = ProjectPoint(xs[i], ys[i], zs[i], v.cx, v.cy, v.a, v.b, v.c, v.scale);
      EXPECT_EQ(sx[i], one.sx) << "point " << i << " trig scale " << v.trig_scale;
      EXPECT_EQ(sy[i], one.sy) << "point " << i << " trig scale " << v.trig_scale;
    }
    EXPECT_EQ(sx.back(), 0x5A5A);
    EXPECT_EQ(sy.back(), 0x5A5A);
  }
  TrigScale = saved_trig_scale;
}

}  // namespace
}  // namespace prism::geometry
