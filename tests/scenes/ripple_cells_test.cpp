/*
 * Pins down the cell grids that drive the ripples and the rings drawn from them. The AgeCells
 * tests work on plain arrays: StartRing sets a cell's life and age, and AgeCells then moves both
 * by one frame per call. The DrawRing tests draw into a fresh segment, collect the pixels of one
 * colour as a set of points and compare it with points worked out by hand.
 */
#include "scenes/ripple_cells.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "support/machine_fixture.h"

namespace prism::scenes {
namespace {

using prism::testing::MachineTest;

TEST(AgeCellsTest, LifeCountsDownAndAgeCountsUpExceptAt253) {
  struct Case {
    std::uint8_t life, age, life_after, age_after;
  };
  // Age grows by 2 modulo 256, so 254 comes to 0 and 255 to 1. Only 253 is held, and life still
  // falls there, as {5, 253, 4, 253} shows; 251 steps onto 253, while even ages pass it by.
  const Case cases[] = {
      {0, 0, 0, 2},   {1, 1, 0, 3},     {20, 1, 19, 3},   {0, 252, 0, 254}, {0, 254, 0, 0},
      {0, 255, 0, 1}, {5, 253, 4, 253}, {0, 251, 0, 253}, {255, 7, 254, 9},
  };
  CellGrid life{};
  CellGrid age{};
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    // A stride of 37 spreads the cases over the grid, the last at index 296, so a single AgeCells
    // call handles them all. The checks below must use the same stride.
    life[n * 37] = cases[n].life;
    age[n * 37] = cases[n].age;
  }
  AgeCells(life, age);
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    EXPECT_EQ(life[n * 37], cases[n].life_after) << "case " << n;
    EXPECT_EQ(age[n * 37], cases[n].age_after) << "case " << n;
  }
}

TEST(AgeCellsTest, CellNeverHitKeepsLifeZeroWhileItsAgeRunsRound) {
  CellGrid life{};
  CellGrid age{};
  for (int frame = 0; frame < 128; ++frame) AgeCells(life, age);
  EXPECT_EQ(life[1234], 0);
  // 128 steps of 2 wrap once round 256.
  EXPECT_EQ(age[1234], 0);
  AgeCells(life, age);
  EXPECT_EQ(age[1234], 2);
}

TEST(AgeCellsTest, RingHitAgainRestartsAtRadiusOne) {
  CellGrid life{};
  CellGrid age{};
  StartRing(life, age, 30, 20);
  // Seven frames take life from 20 to 13 and age from 1 to 1 + 7 x 2 = 15, so the second StartRing
  // has changed values to overwrite.
  for (int frame = 0; frame < 7; ++frame) AgeCells(life, age);
  const std::uint16_t cell = 20 * kCellColumns + 30;
  EXPECT_EQ(life[cell], 13);
  EXPECT_EQ(age[cell], 15);
  StartRing(life, age, 30, 20);
  EXPECT_EQ(life[cell], kRingStartLife);
  EXPECT_EQ(age[cell], kRingStartAge);
  // The first frame after a drop draws radius 3 in colour 19 x 4 = 76, the
  // last (life 1) radius 39 in colour 4.
  AgeCells(life, age);
  EXPECT_EQ(age[cell], 3);
  EXPECT_EQ(life[cell], 19);
  // With the frame above this makes 19 steps: life 20 - 19 = 1 and age 1 + 38 = 39.
  for (int frame = 0; frame < 18; ++frame) AgeCells(life, age);
  EXPECT_EQ(age[cell], 39);
  EXPECT_EQ(life[cell], 1);
}

TEST(AgeCellsTest, StartRingOutsideTheGridChangesNothing) {
  CellGrid life{};
  CellGrid age{};
  // Row kCellRows is the first one past the grid. All cells are checked, so a write that landed
  // elsewhere in the grid would show too.
  StartRing(life, age, 0, kCellRows);
  for (std::uint16_t n = 0; n < kCellCount; ++n) {
    ASSERT_EQ(life[n], 0);
    ASSERT_EQ(age[n], 0);
  }
}

class DrawRingTest : public MachineTest {};

using Points = std::set<std::pair<int, int>>;

// Only the 320 x 200 image is searched, so bytes beyond it need their own check. The colour must
// differ from what the buffer held before the drawing.
Points ColouredPoints(const platform::Segment& buffer, std::uint8_t colour) {
  Points points;
  for (int y = 0; y < platform::kChunkyHeight; ++y) {
    for (int x = 0; x < platform::kChunkyWidth; ++x) {
      if (buffer[static_cast<std::uint16_t>(y * platform::kChunkyWidth + x)] == colour) points.insert({x, y});
    }
  }
  return points;
}

// The eight reflections of the first octant's points about (cx, cy).
Points Reflected(int cx, int cy, const std::vector<std::pair<int, int>>& octant) {
  Points points;
  for (auto [x, y] : octant) {
    // Swapping the coordinates and flipping the signs gives up to eight points. The set drops
    // repeats: (6, 6) leaves four points, and (0, 0) just one.
    for (auto [u, v] : {std::pair{x, y}, std::pair{y, x}}) {
      points.insert({cx + u, cy + v});
      points.insert({cx - u, cy + v});
      points.insert({cx + u, cy - v});
      points.insert({cx - u, cy - v});
    }
  }
  return points;
}

TEST_F(DrawRingTest, MidpointStepsUseTheLoweredY) {
  // Radii 4 and 9 are where the step would differ if it used the y before
  // lowering it: (3, 3) and (6, 7) would then be drawn.
  struct Case {
    std::int16_t radius;
    std::vector<std::pair<int, int>> octant;
  };
  const Case cases[] = {
      {0, {{0, 0}}},
      {1, {{0, 1}}},
      {3, {{0, 3}, {1, 3}, {2, 2}}},
      {4, {{0, 4}, {1, 4}, {2, 3}}},
      {9, {{0, 9}, {1, 9}, {2, 9}, {3, 8}, {4, 8}, {5, 7}, {6, 6}}},
  };
  for (const Case& c : cases) {
    // A new buffer for each radius keeps the previous ring, drawn in the same colour, out of the
    // comparison. Comparing whole sets catches extra points as well as missing ones.
    platform::Segment buffer;
    DrawRing(buffer, 120, 80, c.radius, 44);
    EXPECT_EQ(ColouredPoints(buffer, 44), Reflected(120, 80, c.octant)) << "radius " << c.radius;
  }
}

TEST_F(DrawRingTest, PointsAreStoredAtRowTimes320PlusColumn) {
  // The largest ring of the scene at its lowest-right centre stays inside.
  platform::Segment buffer;
  // The extremes are 236 + 39 = 275, 236 - 39 = 197, 136 + 39 = 175 and 136 - 39 = 97, all within
  // 320 x 200.
  DrawRing(buffer, 236, 136, 39, 9);
  const Points points = ColouredPoints(buffer, 9);
  EXPECT_TRUE(points.contains({275, 136}));
  EXPECT_TRUE(points.contains({236, 175}));
  EXPECT_TRUE(points.contains({197, 136}));
  EXPECT_TRUE(points.contains({236, 97}));
  for (std::uint32_t i = platform::kChunkyBytes; i < platform::kSegmentBytes; ++i) {
    ASSERT_EQ(buffer[static_cast<std::uint16_t>(i)], 0);
  }
}

}  // namespace
}  // namespace prism::scenes
