/*
 * These tests check how TransformVertices turns packed vertex records into screen positions and
 * depth. Each test packs signed 16-bit triples into a byte vector, transforms them and compares
 * the integer results exactly, so a change in rounding or division order shows up. The sine and
 * cosine tables and TrigScale are shared global state, which the fixture builds before each test
 * and restores after it.
 */
#include "geometry/vertex_transform.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/project_point.h"
#include "geometry/trig_tables.h"
#include "test_meshes.h"

namespace prism::geometry {
namespace {

std::vector<std::uint8_t> VertexRecords(std::initializer_list<std::array<std::int16_t, 3>> vertices) {
  std::vector<std::uint8_t> out;
  for (const auto& v : vertices) {
    for (std::int16_t c : v) test::PutWord(out, c);
  }
  return out;
}

class VertexTransformTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildTrigTables(); }
  // One test zeroes the tables and sets TrigScale to 1, so both must be put back for whatever runs
  // next in the process.
  void TearDown() override {
    BuildTrigTables();
    TrigScale = 1000;
  }
};

struct Case {
  std::array<std::int16_t, 3> vertex;
  std::int16_t scale;
  std::int16_t sx, sy;
};

// -255 where ProjectPoint has -256, truncating toward zero either way.
TEST_F(VertexTransformTest, ProjectsWithTheDivisorMinus255) {
  // A product must reach 255 before the point moves: 255 x 1 / -255 = -1 gives 99, while 254 /
  // -255 = 0 leaves 100.
  const Case cases[] = {
      {{255, 0, 0}, 1, 99, 50},    {{254, 0, 0}, 1, 100, 50},   {{-255, 0, 0}, 1, 101, 50},
      {{0, 255, 0}, 1, 100, 49},   {{1, 1, 0}, 256, 99, 49},    {{-1, -1, 0}, 255, 101, 51},
  };
  for (const auto& c : cases) {
    const auto records = VertexRecords({c.vertex});
    std::vector<ScreenVertex> screen(1);
    TransformVertices(records, screen, 100, 50, 0, 0, 0, c.scale, 1);
    EXPECT_EQ(screen[0].sx, c.sx) << c.vertex[0] << " scale " << c.scale;
    EXPECT_EQ(screen[0].sy, c.sy) << c.vertex[1] << " scale " << c.scale;
    EXPECT_EQ(screen[0].depth, 0);
  }
  // The same point through ProjectPoint stays put: 255 / -256 is 0.
  EXPECT_EQ(ProjectPoint(255, 0, 0, 100, 50, 0, 0, 0, 1).sx, 100);
}

// The transform reads the stored tables and its own trig scale: spoiling
// the computed tables and the other scale changes nothing.
TEST_F(VertexTransformTest, UsesTheStoredTablesAndItsOwnTrigScale) {
  const auto records = VertexRecords({{7, 0, 0}, {-7, 0, 0}, {0, 30000, 0}});
  std::vector<ScreenVertex> before(3), after(3);
  TransformVertices(records, before, 0, 0, 0, 30, 0, 255, 3);
  SinTable.fill(0);
  CosTable.fill(0);
  TrigScale = 1;
  TransformVertices(records, after, 0, 0, 0, 30, 0, 255, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(after[i].sx, before[i].sx);
    EXPECT_EQ(after[i].sy, before[i].sy);
    EXPECT_EQ(after[i].depth, before[i].depth);
  }
  // x2 = 7 x 866 / 1000 = 6 and y2 = 7 x 500 / 1000 = 3, times 255 over -255.
  EXPECT_EQ(before[0].sx, -6);
  EXPECT_EQ(before[0].sy, -3);
  // -7 x 866 / 1000 truncates to -6 and so comes out as 6; rounding down would give 7.
  EXPECT_EQ(before[1].sx, 6);
  EXPECT_EQ(before[1].sy, 3);
}

TEST_F(VertexTransformTest, StopsAtTheShorterOfCountSourceAndDestination) {
  const auto records = VertexRecords({{10, 0, 0}, {20, 0, 0}});
  // The 7s mark entries that must stay untouched: the count is 3 but there are only two records.
  std::vector<ScreenVertex> screen(3, ScreenVertex{7, 7, 7});
  TransformVertices(records, screen, 0, 0, 0, 0, 0, 255, 3);
  EXPECT_EQ(screen[0].sx, -10);
  EXPECT_EQ(screen[1].sx, -20);
  EXPECT_EQ(screen[2].sx, 7);
  std::vector<ScreenVertex> one(1);
  TransformVertices(records, one, 0, 0, 0, 0, 0, 255, 2);
  EXPECT_EQ(one[0].sx, -10);
}

}  // namespace
}  // namespace prism::geometry
