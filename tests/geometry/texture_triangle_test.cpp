#include "geometry/texture_triangle.h"

#include <gtest/gtest.h>

#include "raster_helpers.h"
#include "support/machine_fixture.h"
#include "test_meshes.h"

namespace prism::geometry {
namespace {

using test::CountDrawn;
using test::Pixel;
using test::RowExtent;

class TextureTriangleTest : public prism::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    texture_.emplace();
    destination_.emplace();
    test::FillCellTexture(*texture_);
  }
  void TearDown() override {
    destination_.reset();
    texture_.reset();
    MachineTest::TearDown();
  }
  void Draw(TriangleCorner a, TriangleCorner b, TriangleCorner c) { TextureTriangle(a, b, c, *texture_, *destination_); }

  std::optional<platform::Segment> texture_;
  std::optional<platform::ChunkyBuffer> destination_;
};

struct FlatCase {
  TriangleCorner a, b, c;
  int first, last;
};

// Three corners on one row: the row from A to B as the y sort leaves them,
// whatever C says.
TEST_F(TextureTriangleTest, AFlatTriangleDrawsItsRowFromCornerAToCornerB) {
  const FlatCase cases[] = {
      {{10, 50, 4, 4}, {30, 50, 60, 4}, {60, 50, 100, 4}, 10, 30},
      {{30, 50, 4, 4}, {10, 50, 60, 4}, {60, 50, 100, 4}, 10, 30},
      {{60, 50, 4, 4}, {10, 50, 60, 4}, {30, 50, 100, 4}, 10, 60},
      {{25, 50, 4, 4}, {25, 50, 60, 4}, {25, 50, 100, 4}, 25, 25},
  };
  for (const auto& c : cases) {
    destination_.emplace();
    Draw(c.a, c.b, c.c);
    const auto extent = RowExtent(*destination_, 50);
    ASSERT_TRUE(extent);
    EXPECT_EQ(extent->first, c.first);
    EXPECT_EQ(extent->second, c.last);
    EXPECT_EQ(CountDrawn(*destination_), c.last - c.first + 1);
  }
}

// The long edge runs from x = -10 at row 10 to x = 20 at row 60 in steps of
// 153/256: it is negative down to row 26, and those spans are skipped whole.
TEST_F(TextureTriangleTest, ASpanThatStartsLeftOfColumn0IsSkipped) {
  Draw({-10, 10, 4, 4}, {40, 30, 100, 4}, {20, 60, 50, 100});
  for (int y = 10; y <= 26; ++y) EXPECT_FALSE(RowExtent(*destination_, y)) << y;
  const auto first_drawn = RowExtent(*destination_, 27);
  ASSERT_TRUE(first_drawn);
  EXPECT_EQ(first_drawn->first, 0);
  for (int y = 27; y <= 60; ++y) EXPECT_TRUE(RowExtent(*destination_, y)) << y;
}

TEST_F(TextureTriangleTest, ASpanThatRunsPastColumn319StopsThere) {
  Draw({300, 10, 4, 4}, {360, 30, 100, 4}, {310, 60, 50, 100});
  int rows_at_edge = 0;
  for (int y = 10; y <= 60; ++y) {
    const auto extent = RowExtent(*destination_, y);
    ASSERT_TRUE(extent) << y;
    EXPECT_GE(extent->first, 300) << y;
    rows_at_edge += extent->second == 319;
  }
  EXPECT_GT(rows_at_edge, 30);
  // Nothing spilled into the start of the next rows.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 290; ++x) ASSERT_EQ(Pixel(*destination_, x, y), 0) << x << "," << y;
  }
}

// The widest row's edges compare as unsigned numbers, so an edge left of
// column 0 there puts it on the right, the gradient divisor goes negative and
// the face is skipped.
TEST_F(TextureTriangleTest, AFaceWhoseWidestRowStartsLeftOfColumn0IsSkipped) {
  Draw({-30, 10, 4, 4}, {50, 10, 100, 4}, {50, 60, 50, 100});
  EXPECT_EQ(CountDrawn(*destination_), 0);
}

TEST_F(TextureTriangleTest, ATriangleEntirelyLeftOfColumn0DrawsNothing) {
  Draw({-50, 10, 4, 4}, {-10, 50, 100, 4}, {-30, 90, 50, 100});
  EXPECT_EQ(CountDrawn(*destination_), 0);
}

// Rows past 199 are clipped instead of wrapping within the segment; a corner
// above row 0 sorts last as an unsigned number and the face comes out taller
// than the edge tables, so it is skipped.
TEST_F(TextureTriangleTest, RowsOutsideTheImageAreNotDrawn) {
  Draw({50, 180, 4, 4}, {120, 210, 100, 4}, {80, 240, 50, 100});
  for (int y = 180; y < 200; ++y) EXPECT_TRUE(RowExtent(*destination_, y)) << y;
  for (int y = 0; y < 180; ++y) EXPECT_FALSE(RowExtent(*destination_, y)) << y;
  EXPECT_TRUE(test::TailUntouched(*destination_));

  destination_.emplace();
  Draw({50, -5, 4, 4}, {80, 20, 100, 4}, {60, 40, 50, 100});
  EXPECT_EQ(CountDrawn(*destination_), 0);

  destination_.emplace();
  Draw({50, -40, 4, 4}, {80, -20, 100, 4}, {60, -5, 50, 100});
  EXPECT_EQ(CountDrawn(*destination_), 0);
  EXPECT_TRUE(test::TailUntouched(*destination_));
}

TEST_F(TextureTriangleTest, FlatTopAndFlatBottomFacesDrawEveryRow) {
  Draw({20, 20, 4, 4}, {80, 20, 100, 4}, {50, 60, 50, 100});
  for (int y = 20; y <= 60; ++y) EXPECT_TRUE(RowExtent(*destination_, y)) << y;
  destination_.emplace();
  Draw({50, 20, 4, 4}, {20, 60, 100, 4}, {80, 60, 50, 100});
  for (int y = 20; y <= 60; ++y) EXPECT_TRUE(RowExtent(*destination_, y)) << y;
  const auto bottom = RowExtent(*destination_, 60);
  ASSERT_TRUE(bottom);
  EXPECT_EQ(bottom->first, 20);
  EXPECT_EQ(bottom->second, 80);
}

// The first texel of a span is the left edge's own; u and v are read as
// 8.8 numbers in 32 bits, so 252 is as good as 4.
TEST_F(TextureTriangleTest, ReadsTheCornerTexelAtTheTopCorner) {
  Draw({100, 50, 250, 10}, {140, 90, 250, 10}, {80, 100, 250, 10});
  EXPECT_EQ(Pixel(*destination_, 100, 50), test::CellTexel(250, 10));
  for (int y = 50; y <= 100; ++y) {
    const auto extent = RowExtent(*destination_, y);
    ASSERT_TRUE(extent);
    for (int x = extent->first; x <= extent->second; ++x) ASSERT_EQ(Pixel(*destination_, x, y), test::CellTexel(250, 10));
  }
}

}  // namespace
}  // namespace prism::geometry
