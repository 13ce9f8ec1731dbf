// The transform and the projection take eight points at a time in vector
// lanes and the rest one by one: every point must come out as it does alone,
// over the whole range of coordinates, angles and scales.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "geometry/project_point.h"
#include "geometry/trig_tables.h"
#include "geometry/vertex_transform.h"
#include "test_meshes.h"

namespace prism::geometry {
namespace {

// Runs each batch routine over one fixed cloud of points under many views, then repeats the work
// point by point and compares the results slot by slot. Points() supplies the cloud and Views()
// the centres, angles and scales; both tests share them. The expected values come from the same
// routines called for a single point, so the tests prove agreement between the two ways, not that
// the rotation itself is right. SetUp builds the trig tables before each test.
class RotationLanesTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildTrigTables(); }
};

struct View {
  std::int16_t cx, cy;
  std::uint16_t a, b, c;
  std::int16_t scale;
};

// The scene's views, the extremes of every word, and random ones.
std::vector<View> Views() {
  std::vector<View> views = {{160, 100, 1, 1, 1, 52},       {160, 100, 82, 15, 3, 11},
                             {128, 128, 1, 1, 1, 255},      {-85, 100, 359, 359, 359, 27},
                             {-32'768, 32'767, 90, 180, 270, 32'767},
                             {32'767, -32'768, 0, 0, 0, -32'768}, {0, 0, 360, 90, 0, 1}};
  // The fixed seed repeats the same views on every run with a given standard library, so a
  // reported failure can be reproduced.
  std::mt19937 random(20);
  std::uniform_int_distribution<int> word(-32'768, 32'767);
  // Both ends are included, so 360 can be drawn as well as 0.
  std::uniform_int_distribution<int> angle(0, 360);
  for (int i = 0; i < 40; ++i) {
    views.push_back({static_cast<std::int16_t>(word(random)), static_cast<std::int16_t>(word(random)),
                     static_cast<std::uint16_t>(angle(random)), static_cast<std::uint16_t>(angle(random)),
                     static_cast<std::uint16_t>(angle(random)), static_cast<std::int16_t>(word(random))});
  }
  return views;
}

// 203 points, so that the last three go one by one: small ones like the
// meshes', the extremes, and random words.
std::vector<std::array<std::int16_t, 3>> Points() {
  // These eight fill the first group of eight exactly, so the extremes go through the lanes
  // together.
  std::vector<std::array<std::int16_t, 3>> points = {
      {0, 0, 0}, {-32'768, -32'768, -32'768}, {32'767, 32'767, 32'767}, {-32'768, 32'767, -32'768},
      {1000, -1000, 999}, {-1, 1, -1}, {125, 0, -125}, {32'767, -32'768, 0}};
  std::mt19937 random(21);
  std::uniform_int_distribution<int> word(-32'768, 32'767);
  std::uniform_int_distribution<int> small(-300, 300);
  while (points.size() < 203) {
    // Even indices take full-range words and odd ones small values, so each later group of eight
    // mixes both. The last three, 200 to 202, come out wide, small, wide.
    const bool wide = points.size() % 2 == 0;
    const auto pick = [&] { return static_cast<std::int16_t>(wide ? word(random) : small(random)); };
    points.push_back({pick(), pick(), pick()});
  }
  return points;
}

TEST_F(RotationLanesTest, ProjectPointsGivesEveryPointWhatProjectPointGivesIt) {
  const auto points = Points();
  std::vector<std::int16_t> x, y, z;
  for (const auto& p : points) {
    x.push_back(p[0]);
    y.push_back(p[1]);
    z.push_back(p[2]);
  }
  for (const View& v : Views()) {
    // Fresh zeroed outputs for each view keep one view's results from standing in for a slot the
    // next fails to write.
    std::vector<std::int16_t> sx(points.size()), sy(points.size());
    ProjectPoints(x, y, z, v.cx, v.cy, v.a, v.b, v.c, v.scale, sx, sy);
    for (std::size_t i = 0; i < points.size(); ++i) {
      const ProjectedPoint one = ProjectPoint(x[i], y[i], z[i], v.cx, v.cy, v.a, v.b, v.c, v.scale);
      ASSERT_EQ(sx[i], one.sx) << "point " << i << " angles " << v.a << " " << v.b << " " << v.c;
      ASSERT_EQ(sy[i], one.sy) << "point " << i << " angles " << v.a << " " << v.b << " " << v.c;
    }
  }
}

TEST_F(RotationLanesTest, TransformVerticesGivesEveryVertexWhatItGivesItAlone) {
  const auto points = Points();
  std::vector<std::uint8_t> records;
  for (const auto& p : points) {
    // Two bytes per coordinate, low byte first, make six-byte records: -1 is stored as FF FF.
    for (const std::int16_t c : p) test::PutWord(records, c);
  }
  const auto count = static_cast<std::uint16_t>(points.size());
  for (const View& v : Views()) {
    std::vector<ScreenVertex> all(points.size());
    TransformVertices(records, all, v.cx, v.cy, v.a, v.b, v.c, v.scale, count);
    for (std::size_t i = 0; i < points.size(); ++i) {
      std::vector<ScreenVertex> one(1);
      // Vertex i starts at byte 6 * i, so vertex 2 is bytes 12 to 17. A count of 1 can't fill a
      // group of eight.
      TransformVertices(std::span(records).subspan(6 * i, 6), one, v.cx, v.cy, v.a, v.b, v.c, v.scale, 1);
      ASSERT_EQ(all[i].sx, one[0].sx) << "vertex " << i << " angles " << v.a << " " << v.b << " " << v.c;
      ASSERT_EQ(all[i].sy, one[0].sy) << "vertex " << i << " angles " << v.a << " " << v.b << " " << v.c;
      // Depth is checked only here, as ProjectPoints returns just sx and sy.
      ASSERT_EQ(all[i].depth, one[0].depth) << "vertex " << i << " angles " << v.a << " " << v.b << " " << v.c;
    }
  }
}

}  // namespace
}  // namespace prism::geometry
