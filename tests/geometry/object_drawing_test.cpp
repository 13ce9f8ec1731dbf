#include "geometry/object_drawing.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "geometry/trig_tables.h"
#include "raster_helpers.h"
#include "support/machine_fixture.h"
#include "test_meshes.h"

namespace prism::geometry {
namespace {

using test::CountDrawn;

// With angles 0 and scale 255 a vertex (x, y) lands at (160 - x, 100 - y).
test::MeshVertex At(std::int16_t sx, std::int16_t sy) {
  return {static_cast<std::int16_t>(160 - sx), static_cast<std::int16_t>(100 - sy), 0, 0, 0, 125};
}

class ObjectDrawingTest : public prism::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    BuildTrigTables();
    texture_.emplace();
    destination_.emplace();
    test::FillCellTexture(*texture_);
  }
  void TearDown() override {
    destination_.reset();
    texture_.reset();
    MachineTest::TearDown();
  }
  void DrawBoth(const std::vector<std::uint8_t>& object, platform::ChunkyBuffer& unclipped,
                platform::ChunkyBuffer& clipped) {
    DrawObject(object, *texture_, 160, 100, 0, 0, 0, 255, unclipped, 0, 0);
    DrawObjectClipped(object, *texture_, 160, 100, 0, 0, 0, 0, 0, 0, 255, clipped);
  }
  std::optional<platform::Segment> texture_;
  std::optional<platform::ChunkyBuffer> destination_;
};

struct FaceCase {
  const char* what;
  std::vector<test::MeshVertex> vertices;
  std::vector<test::MeshFace> faces;
  bool drawn;
};

TEST_F(ObjectDrawingTest, DrawsOnlyFacesTurnedTowardTheViewer) {
  const FaceCase cases[] = {
      {"facing the viewer", {At(100, 100), At(120, 100), At(100, 120), At(0, 0)}, {{1, 2, 3}, {1, 2, 3}}, true},
      {"seen from behind", {At(100, 100), At(120, 100), At(100, 120), At(0, 0)}, {{1, 3, 2}, {2, 1, 3}}, false},
      {"corners on one line", {At(100, 100), At(120, 110), At(140, 120), At(0, 0)}, {{1, 2, 3}, {3, 1, 2}}, false},
      {"two corners in one place", {At(100, 100), At(100, 100), At(140, 120), At(0, 0)}, {{1, 2, 3}, {1, 3, 2}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto object = test::EncodeObject({c.vertices, c.faces});
    platform::ChunkyBuffer unclipped, clipped;
    DrawBoth(object, unclipped, clipped);
    EXPECT_EQ(CountDrawn(unclipped) > 0, c.drawn);
    EXPECT_EQ(CountDrawn(clipped) > 0, c.drawn);
  }
}

struct OrientationCase {
  ScreenVertex a, b, c;
  std::int16_t value;
};

// The value keeps each product and the difference to 16 bits: a face much
// larger than the screen can wrap to either sign.
TEST(FaceOrientationTest, KeepsProductsAndDifferenceTo16Bits) {
  const OrientationCase cases[] = {
      {{100, 100, 0}, {120, 100, 0}, {100, 120, 0}, 400},
      {{100, 100, 0}, {100, 120, 0}, {120, 100, 0}, -400},
      {{0, 0, 0}, {10, 10, 0}, {20, 20, 0}, 0},
      // 300 x 300 = 90,000, of which the low 16 bits are 24,464.
      {{0, 0, 0}, {300, 0, 0}, {0, 300, 0}, 24464},
      // 256 x 256 = 65,536: the low word is 0 and the face is not drawn.
      {{0, 0, 0}, {256, 0, 0}, {0, 256, 0}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FaceOrientation(c.a, c.b, c.c), c.value);
}

TEST_F(ObjectDrawingTest, ABadRecordIsNotDrawn) {
  auto object = test::EncodeObject({{At(100, 100), At(120, 100), At(100, 120), At(0, 0)}, {{1, 2, 3}, {1, 2, 4}}});
  object[object.size() - 2] = 9;  // a corner past the last vertex
  platform::ChunkyBuffer unclipped, clipped;
  DrawBoth(object, unclipped, clipped);
  EXPECT_EQ(CountDrawn(unclipped), 0);
  EXPECT_EQ(CountDrawn(clipped), 0);
}

// Marker i is the vertex at 0-based position first marker + i.
TEST_F(ObjectDrawingTest, MarkersFollowTheChosenVerticesAndCount0LeavesThem) {
  std::vector<test::MeshVertex> vertices;
  for (std::int16_t i = 0; i < 10; ++i) vertices.push_back(At(static_cast<std::int16_t>(10 + i), static_cast<std::int16_t>(50 + 2 * i)));
  const auto object = test::EncodeObject({vertices, {{1, 2, 3}, {4, 5, 6}}});
  MarkerX.fill(-7);
  MarkerY.fill(-7);

  DrawObject(object, *texture_, 160, 100, 0, 0, 0, 255, *destination_, 3, 0);
  for (int i = 0; i <= kMarkerCount; ++i) EXPECT_EQ(MarkerX[i], -7);

  DrawObject(object, *texture_, 160, 100, 0, 0, 0, 255, *destination_, 3, 2);
  EXPECT_EQ(MarkerX[1], 14);  // 0-based vertex 4
  EXPECT_EQ(MarkerY[1], 58);
  EXPECT_EQ(MarkerX[2], 15);
  EXPECT_EQ(MarkerY[2], 60);
  EXPECT_EQ(MarkerX[3], -7);

  // Five markers from position 5 would reach vertex 10, past the last one.
  DrawObject(object, *texture_, 160, 100, 0, 0, 0, 255, *destination_, 5, 5);
  EXPECT_EQ(MarkerX[4], 19);
  EXPECT_EQ(MarkerX[5], -7);
}

// Two objects in one frame share the working arrays: the second draws as if
// it were alone, and only the markers of the first remain.
TEST_F(ObjectDrawingTest, NothingCarriesOverBetweenTwoCallsButTheMarkers) {
  const auto small = test::EncodeObject(test::MakeSphere(300.0));
  const auto large = test::EncodeObject(test::MakeFlatBody());
  platform::ChunkyBuffer alone, after_other, scratch;
  DrawObjectClipped(small, *texture_, 160, 100, 30, 30, 30, 1, 1, 1, 52, alone);
  DrawObject(large, *texture_, 160, 100, 82, 10, 20, 11, scratch, 533, 5);
  const auto marker_x = MarkerX;
  DrawObjectClipped(small, *texture_, 160, 100, 30, 30, 30, 1, 1, 1, 52, after_other);
  for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) {
    ASSERT_EQ(alone[static_cast<std::uint16_t>(i)], after_other[static_cast<std::uint16_t>(i)]) << i;
  }
  EXPECT_EQ(MarkerX, marker_x);
  EXPECT_GT(CountDrawn(alone), 1000);
  EXPECT_GT(CountDrawn(scratch), 1000);
}

// Far outside the 16-bit bounds the pictures are not defined, but every
// write still lands inside the image: random meshes with coordinates up to
// the limits of a word, at random angles, scales and positions.
TEST_F(ObjectDrawingTest, MeshesFarOutsideTheBoundsNeverWriteOutsideTheImage) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> word(-32768, 32767), small(-400, 400), angle(0, 359), nv(1, 30);
  int rounds_drawn = 0;
  for (int round = 0; round < 200; ++round) {
    test::Mesh mesh;
    const int vertices = 2 * nv(random);
    const bool huge = round % 2 == 0;
    for (int i = 0; i < vertices; ++i) {
      const auto pick = [&] { return static_cast<std::int16_t>(huge ? word(random) : small(random) * 10); };
      mesh.vertices.push_back({pick(), pick(), pick(), static_cast<std::int16_t>(word(random)),
                               static_cast<std::int16_t>(word(random)), static_cast<std::int16_t>(word(random))});
    }
    std::uniform_int_distribution<int> corner(1, vertices);
    for (int f = 0; f < 2 * vertices; ++f) {
      mesh.faces.push_back({static_cast<std::uint16_t>(corner(random)), static_cast<std::uint16_t>(corner(random)),
                            static_cast<std::uint16_t>(corner(random))});
    }
    const auto object = test::EncodeObject(mesh);
    const auto a = static_cast<std::uint16_t>(angle(random)), b = static_cast<std::uint16_t>(angle(random)),
               c = static_cast<std::uint16_t>(angle(random));
    const auto scale = static_cast<std::int16_t>(huge ? word(random) : small(random) / 4);
    const auto cx = static_cast<std::int16_t>(std::uniform_int_distribution<int>(0, 319)(random));
    const auto cy = static_cast<std::int16_t>(std::uniform_int_distribution<int>(0, 199)(random));
    platform::ChunkyBuffer unclipped, clipped;
    DrawObject(object, *texture_, cx, cy, a, b, c, scale, unclipped, 0, 5);
    DrawObjectClipped(object, *texture_, cx, cy, a, b, c, c, b, a, scale, clipped);
    ASSERT_TRUE(test::TailUntouched(unclipped)) << round;
    ASSERT_TRUE(test::TailUntouched(clipped)) << round;
    rounds_drawn += CountDrawn(unclipped) > 0;
    rounds_drawn += CountDrawn(clipped) > 0;
  }
  EXPECT_GT(rounds_drawn, 150) << rounds_drawn;
}

}  // namespace
}  // namespace prism::geometry
