// A sphere of radius 1,000 with the ball's counts, drawn by both entry
// points: its silhouette is the projected disc, its middle shows the middle
// of the texture, and the faces drawn are those that face the viewer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <optional>
#include <vector>

#include "geometry/object_drawing.h"
#include "geometry/trig_tables.h"
#include "geometry/vertex_transform.h"
#include "raster_helpers.h"
#include "support/machine_fixture.h"
#include "test_meshes.h"

namespace prism::geometry {
namespace {

using test::Pixel;

class SphereRenderingTest : public prism::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    BuildTrigTables();
    texture_.emplace();
    test::FillCellTexture(*texture_);
    mesh_ = test::MakeSphere();
    object_ = test::EncodeObject(mesh_);
  }
  void TearDown() override {
    texture_.reset();
    MachineTest::TearDown();
  }
  std::optional<platform::Segment> texture_;
  test::Mesh mesh_;
  std::vector<std::uint8_t> object_;
};

struct DiscMismatch {
  int outside = 0;  // drawn beyond the disc's rim
  int missing = 0;  // not drawn well inside it
  int missing_off_edges = 0;  // of those, further than 2 pixels from every edge
  int drawn = 0;
};

struct Segment2 {
  double x0, y0, x1, y1;
};

double DistanceToSegment(double x, double y, const Segment2& s) {
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const double length2 = dx * dx + dy * dy;
  const double t = length2 == 0 ? 0 : std::clamp(((x - s.x0) * dx + (y - s.y0) * dy) / length2, 0.0, 1.0);
  return std::hypot(x - (s.x0 + t * dx), y - (s.y0 + t * dy));
}

// The faces lie between the sphere and its inscribed polyhedron, whose faces
// are at least 0.97 of the radius from the centre for 20 segments and 12
// bands; the rim may grow by a pixel of rounding. Inside, the 16-bit filler
// leaves pixels out along the edges of faces and of the clipped screen: its
// edges divide by their row count plus one and reach their far corner a row
// late. Those gaps are counted and must lie on an edge.
DiscMismatch CompareWithDisc(const platform::ChunkyBuffer& buffer, double cx, double cy, double radius,
                             const std::vector<Segment2>& edges) {
  DiscMismatch m;
  for (int y = 0; y < platform::kChunkyHeight; ++y) {
    for (int x = 0; x < platform::kChunkyWidth; ++x) {
      const double distance = std::hypot(x - cx, y - cy);
      const bool drawn = Pixel(buffer, x, y) != 0;
      m.drawn += drawn;
      if (drawn && distance > radius + 1.5) ++m.outside;
      if (!drawn && distance < 0.965 * radius - 1.5) {
        ++m.missing;
        double nearest = 1e9;
        for (const auto& e : edges) nearest = std::min(nearest, DistanceToSegment(x, y, e));
        m.missing_off_edges += nearest > 2.0;
      }
    }
  }
  return m;
}

// The edges of the faces turned to the viewer, and the screen's own.
std::vector<Segment2> VisibleEdges(const test::Mesh& mesh, const std::vector<std::uint8_t>& object, std::int16_t cx,
                                   std::int16_t cy, std::uint16_t a, std::uint16_t b, std::uint16_t c,
                                   std::int16_t scale) {
  std::vector<ScreenVertex> screen(mesh.vertices.size());
  const std::span<const std::uint8_t> records(object.data() + 4, 6 * mesh.vertices.size());
  TransformVertices(records, screen, cx, cy, a, b, c, scale, static_cast<std::uint16_t>(screen.size()));
  std::vector<Segment2> edges = {{0, 0, 319, 0}, {319, 0, 319, 199}, {319, 199, 0, 199}, {0, 199, 0, 0}};
  for (const auto& f : mesh.faces) {
    const ScreenVertex& p = screen[f.a - 1];
    const ScreenVertex& q = screen[f.b - 1];
    const ScreenVertex& r = screen[f.c - 1];
    if (FaceOrientation(p, q, r) <= 0) continue;
    edges.push_back({double(p.sx), double(p.sy), double(q.sx), double(q.sy)});
    edges.push_back({double(q.sx), double(q.sy), double(r.sx), double(r.sy)});
    edges.push_back({double(r.sx), double(r.sy), double(p.sx), double(p.sy)});
  }
  return edges;
}

struct View {
  std::uint16_t a, b, c;
};

TEST_F(SphereRenderingTest, TheSilhouetteIsTheProjectedDisc) {
  const View views[] = {{0, 0, 0}, {30, 30, 30}, {77, 140, 301}, {200, 5, 90}, {359, 359, 359}};
  constexpr std::int16_t kScale = 20;
  const double radius = 1000.0 * kScale / 255.0;
  for (const auto& v : views) {
    SCOPED_TRACE(::testing::Message() << v.a << " " << v.b << " " << v.c);
    platform::ChunkyBuffer unclipped, clipped;
    DrawObject(object_, *texture_, 160, 100, v.a, v.b, v.c, kScale, unclipped, 0, 0);
    DrawObjectClipped(object_, *texture_, 160, 100, v.a, v.b, v.c, 1, 1, 1, kScale, clipped);
    const auto edges = VisibleEdges(mesh_, object_, 160, 100, v.a, v.b, v.c, kScale);
    for (const platform::ChunkyBuffer* buffer : {&unclipped, &clipped}) {
      const DiscMismatch m = CompareWithDisc(*buffer, 160, 100, radius, edges);
      EXPECT_EQ(m.outside, 0);
      EXPECT_EQ(m.missing_off_edges, 0);
      EXPECT_LE(m.missing, 0.002 * m.drawn);
      EXPECT_NEAR(m.drawn, std::acos(-1.0) * radius * radius, 0.05 * std::acos(-1.0) * radius * radius);
      EXPECT_TRUE(test::TailUntouched(*buffer));
    }
  }
}

// At the show's scale the ball is larger than the screen: off to the left,
// only the part of the disc on screen is drawn, clipped at its edges.
TEST_F(SphereRenderingTest, AtScale52TheClippedBallFillsThePartOfTheDiscOnScreen) {
  constexpr std::int16_t kScale = 52;
  const double radius = 1000.0 * kScale / 255.0;
  for (const auto& centre : {std::pair<std::int16_t, std::int16_t>{-60, 100}, {380, -40}, {160, 100}}) {
    for (std::uint16_t angle : {0, 45, 123, 359}) {
      SCOPED_TRACE(::testing::Message() << centre.first << "," << centre.second << " angle " << angle);
      platform::ChunkyBuffer buffer;
      DrawObjectClipped(object_, *texture_, centre.first, centre.second, angle, angle, angle, 1, 1, 1, kScale, buffer);
      const auto edges = VisibleEdges(mesh_, object_, centre.first, centre.second, angle, angle, angle, kScale);
      const DiscMismatch m = CompareWithDisc(buffer, centre.first, centre.second, radius, edges);
      EXPECT_EQ(m.outside, 0);
      EXPECT_EQ(m.missing_off_edges, 0);
      // Measured: at most 0.55% of the pixels drawn, at (380, -40) where the
      // screen's edges cut the most faces.
      EXPECT_LE(m.missing, 0.01 * m.drawn);
      EXPECT_GT(m.drawn, 5000);
      EXPECT_TRUE(test::TailUntouched(buffer));
    }
  }
}

// The normal that points at the viewer projects to the texture's centre, so
// the middle of the ball shows texel (128, 128); turning the texture angles
// about x by 90 moves that normal to v = 252 without moving the ball.
TEST_F(SphereRenderingTest, TheMiddleOfTheBallShowsTheTextureCoordinatesOfItsNormal) {
  platform::ChunkyBuffer front, turned;
  DrawObjectClipped(object_, *texture_, 160, 100, 0, 0, 0, 0, 0, 0, 20, front);
  DrawObjectClipped(object_, *texture_, 160, 100, 0, 0, 0, 90, 0, 0, 20, turned);
  EXPECT_EQ(Pixel(front, 160, 100), test::CellTexel(128, 128));
  EXPECT_EQ(Pixel(turned, 160, 100), test::CellTexel(128, 252));
}

// Viewed along +z after rotation: each face's real normal decides whether it
// faces the viewer, and the back-face value of its projected corners must
// agree wherever the face is not seen almost edge on.
TEST_F(SphereRenderingTest, TheFacesDrawnAreThoseThatFaceTheViewer) {
  const double kDegree = std::acos(-1.0) / 180.0;
  const View views[] = {{0, 0, 0}, {30, 60, 90}, {77, 140, 301}, {180, 0, 0}, {300, 200, 100}};
  for (const auto& v : views) {
    SCOPED_TRACE(::testing::Message() << v.a << " " << v.b << " " << v.c);
    std::vector<ScreenVertex> screen(mesh_.vertices.size());
    std::vector<std::uint8_t> records(object_.begin() + 4, object_.begin() + 4 + 6 * mesh_.vertices.size());
    TransformVertices(records, screen, 160, 100, v.a, v.b, v.c, 52, static_cast<std::uint16_t>(screen.size()));
    const auto rotate = [&](const test::MeshVertex& p) {
      const double y1 = p.y * std::cos(v.a * kDegree) - p.z * std::sin(v.a * kDegree);
      const double z1 = p.y * std::sin(v.a * kDegree) + p.z * std::cos(v.a * kDegree);
      const double x2 = p.x * std::cos(v.b * kDegree) - y1 * std::sin(v.b * kDegree);
      const double y2 = p.x * std::sin(v.b * kDegree) + y1 * std::cos(v.b * kDegree);
      const double z3 = z1 * std::cos(v.c * kDegree) - x2 * std::sin(v.c * kDegree);
      const double x3 = x2 * std::cos(v.c * kDegree) + z1 * std::sin(v.c * kDegree);
      return test::Vec3{x3, y2, z3};
    };
    int visible = 0, checked = 0;
    for (const auto& f : mesh_.faces) {
      const test::Vec3 a = rotate(mesh_.vertices[f.a - 1]);
      const test::Vec3 b = rotate(mesh_.vertices[f.b - 1]);
      const test::Vec3 c = rotate(mesh_.vertices[f.c - 1]);
      const test::Vec3 n = test::Cross(test::Minus(b, a), test::Minus(c, a));
      const double facing = n.z / std::sqrt(test::Dot(n, n));
      const bool drawn = FaceOrientation(screen[f.a - 1], screen[f.b - 1], screen[f.c - 1]) > 0;
      visible += drawn;
      if (std::fabs(facing) < 0.1) continue;
      ++checked;
      EXPECT_EQ(drawn, facing > 0) << "face " << f.a << " " << f.b << " " << f.c << " facing " << facing;
    }
    EXPECT_GT(checked, 350);
    EXPECT_NEAR(visible, 220, 20);
  }
}

// The half of the sphere in front of the plane z = 0, seen from outside,
// is a disc; turned about x by 180 degrees it is seen from inside, every face
// is turned away, and nothing is drawn.
TEST_F(SphereRenderingTest, AHalfShellSeenFromInsideDrawsNothing) {
  test::Mesh shell = mesh_;
  shell.faces.clear();
  for (const auto& f : mesh_.faces) {
    const double z = mesh_.vertices[f.a - 1].z + mesh_.vertices[f.b - 1].z + mesh_.vertices[f.c - 1].z;
    if (z > 0) shell.faces.push_back(f);
  }
  if (shell.faces.size() % 2 != 0) shell.faces.pop_back();
  ASSERT_GT(shell.faces.size(), 200u);
  const auto object = test::EncodeObject(shell);
  const double radius = 1000.0 * 20 / 255.0;
  platform::ChunkyBuffer outside, inside, inside_clipped;
  DrawObject(object, *texture_, 160, 100, 0, 0, 0, 20, outside, 0, 0);
  DrawObject(object, *texture_, 160, 100, 180, 0, 0, 20, inside, 0, 0);
  DrawObjectClipped(object, *texture_, 160, 100, 180, 0, 0, 1, 1, 1, 20, inside_clipped);
  const DiscMismatch m = CompareWithDisc(outside, 160, 100, radius, {});
  EXPECT_EQ(m.outside, 0);
  EXPECT_GT(m.drawn, 0.9 * std::acos(-1.0) * radius * radius);
  EXPECT_EQ(test::CountDrawn(inside), 0);
  EXPECT_EQ(test::CountDrawn(inside_clipped), 0);
}

}  // namespace
}  // namespace prism::geometry
