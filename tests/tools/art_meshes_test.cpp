// The two Object3D meshes: counts, closed surfaces wound outwards so that
// the renderer's back-face test keeps what faces the viewer, normals of
// length about 125, and the flat body's arm tips where the glows hang.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <span>

#include "art_generated.h"
#include "ball_mesh.h"
#include "flat_mesh.h"

namespace prism::artgen {
namespace {

using testing::GeneratedBlocks;

struct MeshCase {
  const char* name;
  const Object3D* object;
  std::size_t vertices;
  std::size_t faces;
};

std::vector<MeshCase> Meshes() {
  const BuiltinBlocks& b = GeneratedBlocks();
  return {{"ball", &b.ball_object, 222, 440}, {"flat", &b.flat_object, 540, 1'076}};
}

Vec3 Position(const Object3D& o, std::uint16_t one_based) {
  const ObjectVertex& v = o.vertices[one_based - 1u];
  return {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)};
}

TEST(ArtMeshes, CountsAreExactAndEven) {
  for (const MeshCase& m : Meshes()) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(m.object->vertices.size(), m.vertices);
    EXPECT_EQ(m.object->normals.size(), m.vertices);
    EXPECT_EQ(m.object->faces.size(), m.faces);
    EXPECT_EQ(m.vertices % 2, 0u);
    EXPECT_EQ(m.faces % 2, 0u);
    EXPECT_EQ(ObjectRecordSize(*m.object), 4 + 12 * m.vertices + 6 * m.faces);
    // The record reads back as it was written.
    const std::vector<std::uint8_t> bytes = SerializeObject(*m.object);
    Object3D parsed;
    ASSERT_TRUE(ParseObject(bytes.data(), bytes.size(), parsed));
    EXPECT_EQ(SerializeObject(parsed), bytes);
  }
}

TEST(ArtMeshes, SurfacesAreClosedAndConsistentlyWound) {
  for (const MeshCase& m : Meshes()) {
    SCOPED_TRACE(m.name);
    std::map<std::pair<int, int>, int> directed;
    std::map<std::pair<int, int>, int> undirected;
    std::vector<int> used(m.vertices + 1, 0);
    for (const ObjectFace& f : m.object->faces) {
      const int c[3] = {f.a, f.b, f.c};
      ASSERT_NE(c[0], c[1]);
      ASSERT_NE(c[1], c[2]);
      ASSERT_NE(c[0], c[2]);
      for (int k = 0; k < 3; ++k) {
        const int from = c[k];
        const int to = c[(k + 1) % 3];
        ++directed[{from, to}];
        ++undirected[{std::min(from, to), std::max(from, to)}];
        ++used[static_cast<std::size_t>(from)];
      }
    }
    // Every edge has exactly two faces, which walk it in opposite
    // directions: one closed surface, wound one way throughout.
    for (const auto& [edge, count] : undirected) EXPECT_EQ(count, 2) << edge.first << "-" << edge.second;
    for (const auto& [edge, count] : directed) EXPECT_EQ(count, 1) << edge.first << "->" << edge.second;
    for (std::size_t v = 1; v <= m.vertices; ++v) EXPECT_GT(used[v], 0) << v;
    // A closed surface of sphere topology: V - E + F = 2.
    EXPECT_EQ(static_cast<long>(m.vertices) - static_cast<long>(undirected.size()) + static_cast<long>(m.faces), 2);
  }
}

TEST(ArtMeshes, FacesTurnTheirFrontOutwards) {
  for (const MeshCase& m : Meshes()) {
    SCOPED_TRACE(m.name);
    double volume = 0.0;
    for (const ObjectFace& f : m.object->faces) {
      const Vec3 a = Position(*m.object, f.a);
      const Vec3 b = Position(*m.object, f.b);
      const Vec3 c = Position(*m.object, f.c);
      volume += Dot(a, Cross(b, c)) / 6.0;
      // The face's winding agrees with the normals stored at its corners.
      const Vec3 winding = Cross(b - a, c - a);
      Vec3 stored{};
      for (std::uint16_t k : {f.a, f.b, f.c}) {
        const ObjectVertex& n = m.object->normals[k - 1u];
        stored = stored + Vec3{static_cast<double>(n.x), static_cast<double>(n.y), static_cast<double>(n.z)};
      }
      EXPECT_GT(Dot(winding, stored), 0.0);
    }
    EXPECT_GT(volume, 0.0);
  }
}

// The renderer's rotation and its back-face test: the low 16 bits of each
// product and of the difference, read as signed.
struct Screen {
  int x, y, z;
};

Screen Turn(const ObjectVertex& v, int a, int b, int c, int scale) {
  auto s = [](int d) { return static_cast<int>(std::round(std::sin(d * kPi / 180.0) * 1000.0)); };
  auto k = [](int d) { return static_cast<int>(std::round(std::cos(d * kPi / 180.0) * 1000.0)); };
  const int y1 = v.y * k(a) / 1000 - v.z * s(a) / 1000;
  const int z1 = v.y * s(a) / 1000 + v.z * k(a) / 1000;
  const int x2 = v.x * k(b) / 1000 - y1 * s(b) / 1000;
  const int y2 = v.x * s(b) / 1000 + y1 * k(b) / 1000;
  const int z3 = z1 * k(c) / 1000 - x2 * s(c) / 1000;
  const int x3 = x2 * k(c) / 1000 + z1 * s(c) / 1000;
  return {x3 * scale / -255, y2 * scale / -255, z3};
}

// The same three rotations without rounding.
Vec3 TurnExactly(Vec3 p, int a, int b, int c) {
  auto s = [](int d) { return std::sin(d * kPi / 180.0); };
  auto k = [](int d) { return std::cos(d * kPi / 180.0); };
  const double y1 = p.y * k(a) - p.z * s(a);
  const double z1 = p.y * s(a) + p.z * k(a);
  const double x2 = p.x * k(b) - y1 * s(b);
  const double y2 = p.x * s(b) + y1 * k(b);
  return {x2 * k(c) + z1 * s(c), y2, z1 * k(c) - x2 * s(c)};
}

Vec3 FaceNormal(const Object3D& o, const ObjectFace& f) {
  const Vec3 a = Position(o, f.a);
  return Cross(Position(o, f.b) - a, Position(o, f.c) - a);
}

std::int16_t BackFaceValue(Screen a, Screen b, Screen c) {
  const auto p1 = static_cast<std::int16_t>((c.y - a.y) * (b.x - a.x));
  const auto p2 = static_cast<std::int16_t>((b.y - a.y) * (c.x - a.x));
  return static_cast<std::int16_t>(p1 - p2);
}

TEST(ArtMeshes, BackFaceTestKeepsWhatFacesTheViewer) {
  struct View {
    int a, b, c, scale;
  };
  // The scene's scales: 52 for the ball (drawn clipped), up to 11 for the
  // flat body, whose largest faces would overflow the test's 16 bits at
  // the ball's scale.
  const View ball_views[] = {{1, 1, 1, 52}, {40, 40, 40, 52}, {200, 120, 310, 30}, {17, 250, 99, 52}};
  const View flat_views[] = {{82, 30, 200, 11}, {82, 300, 77, 11}, {40, 40, 40, 11}, {200, 120, 310, 8}};
  for (const MeshCase& m : Meshes()) {
    const bool ball = m.object == &GeneratedBlocks().ball_object;
    for (const View& view : ball ? std::span<const View>(ball_views) : std::span<const View>(flat_views)) {
      SCOPED_TRACE(std::string(m.name) + " at " + std::to_string(view.a) + "," + std::to_string(view.b) + "," +
                   std::to_string(view.c));
      int kept = 0;
      int facing = 0;
      for (const ObjectFace& f : m.object->faces) {
        const Screen a = Turn(m.object->vertices[f.a - 1u], view.a, view.b, view.c, view.scale);
        const Screen b = Turn(m.object->vertices[f.b - 1u], view.a, view.b, view.c, view.scale);
        const Screen c = Turn(m.object->vertices[f.c - 1u], view.a, view.b, view.c, view.scale);
        // Facing the viewer (depth grows towards the viewer): the face
        // normal turned exactly, in full precision.
        const Vec3 n = TurnExactly(FaceNormal(*m.object, f), view.a, view.b, view.c);
        const double length = Length(n);
        if (length == 0.0) continue;
        const double nz = n.z;
        // Screen x and y both run against model x and y, which leaves the
        // turning sense of a triangle as it is: z of the screen cross
        // product is that of the model's.
        // Whole-pixel corners can turn a face that is less than a couple of
        // pixels across over, as in the show itself; wider faces keep their
        // sense. The width is the triangle's smallest height on screen.
        const double pixels = view.scale / 255.0;
        const double screen_area = std::fabs(nz) / 2.0 * pixels * pixels;
        double longest = 0.0;
        for (auto [p, q] : {std::pair{f.a, f.b}, std::pair{f.b, f.c}, std::pair{f.c, f.a}}) {
          const Vec3 e = TurnExactly(Position(*m.object, q) - Position(*m.object, p), view.a, view.b, view.c);
          longest = std::max(longest, std::hypot(e.x, e.y) * pixels);
        }
        const bool wide = longest > 0.0 && 2.0 * screen_area / longest > 2.0;
        const bool front = nz / length > 0.25 && wide;
        const bool back = nz / length < -0.25 && wide;
        const bool drawn = BackFaceValue(a, b, c) > 0;
        if (front) {
          ++facing;
          if (drawn) ++kept;
        }
        if (back) {
          EXPECT_FALSE(drawn);
        }
      }
      ASSERT_GT(facing, 0);
      EXPECT_EQ(kept, facing);
    }
  }
}

TEST(ArtMeshes, NormalsHaveLengthAbout125) {
  for (const MeshCase& m : Meshes()) {
    SCOPED_TRACE(m.name);
    for (const ObjectVertex& n : m.object->normals) {
      const double length = std::sqrt(static_cast<double>(n.x) * n.x + n.y * n.y + static_cast<double>(n.z) * n.z);
      EXPECT_NEAR(length, 125.0, 1.5);
    }
  }
}

TEST(ArtMeshes, BallIsARoundBodyOfRadius1000) {
  const Object3D& ball = GeneratedBlocks().ball_object;
  for (const ObjectVertex& v : ball.vertices) {
    const double r = std::sqrt(static_cast<double>(v.x) * v.x + v.y * v.y + static_cast<double>(v.z) * v.z);
    EXPECT_NEAR(r, 1'000.0, 1.0);
  }
}

TEST(ArtMeshes, FlatBodyIsThinAndWide) {
  const Object3D& flat = GeneratedBlocks().flat_object;
  int min_x = 0, max_x = 0, min_y = 0, max_y = 0, min_z = 0, max_z = 0;
  for (const ObjectVertex& v : flat.vertices) {
    min_x = std::min<int>(min_x, v.x);
    max_x = std::max<int>(max_x, v.x);
    min_y = std::min<int>(min_y, v.y);
    max_y = std::max<int>(max_y, v.y);
    min_z = std::min<int>(min_z, v.z);
    max_z = std::max<int>(max_z, v.z);
  }
  EXPECT_EQ(max_y, 96);
  EXPECT_EQ(min_y, -96);
  // Up to about 1,900 from the centre, and within the screen at the
  // scene's scale of 11 (1,900 x 11 / 255 = 82 pixels from the middle).
  for (int extreme : {min_x, max_x, min_z, max_z}) EXPECT_LE(std::abs(extreme), 1'900);
  EXPECT_GT(max_x - min_x, 2'400);
  EXPECT_GT(max_z - min_z, 2'400);
}

TEST(ArtMeshes, LastSixVerticesAreTheArmTipsInPairs) {
  const Object3D& flat = GeneratedBlocks().flat_object;
  auto reach = [&](std::size_t v) { return std::hypot(flat.vertices[v].x, flat.vertices[v].z); };
  std::vector<std::size_t> order(flat.vertices.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return reach(a) > reach(b); });
  // The six farthest vertices are 535 to 540 (1-based).
  std::vector<std::size_t> farthest(order.begin(), order.begin() + 6);
  std::sort(farthest.begin(), farthest.end());
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(farthest[i], kFlatFirstTipVertex + i);
  std::vector<double> angles;
  for (int tip = 0; tip < 3; ++tip) {
    const ObjectVertex& glow = flat.vertices[static_cast<std::size_t>(kFlatFirstTipVertex + 2 * tip)];
    const ObjectVertex& other = flat.vertices[static_cast<std::size_t>(kFlatFirstTipVertex + 2 * tip + 1)];
    // Two vertices at one tip: the top and the bottom of the rim's wall.
    EXPECT_LT(std::hypot(glow.x - other.x, glow.z - other.z), 150.0) << tip;
    EXPECT_GT(glow.y, 0);
    EXPECT_EQ(other.y, -glow.y);
    angles.push_back(std::atan2(glow.z, glow.x));
  }
  // One tip on each arm: a third of a turn apart.
  for (int i = 0; i < 3; ++i) {
    double gap = std::fabs(angles[static_cast<std::size_t>(i)] - angles[static_cast<std::size_t>((i + 1) % 3)]);
    gap = std::min(gap, 2.0 * kPi - gap);
    EXPECT_NEAR(gap, 2.0 * kPi / 3.0, 0.1) << i;
  }
}

}  // namespace
}  // namespace prism::artgen
