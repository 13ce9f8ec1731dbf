#include "geometry/fill_textured_triangle.h"

#include <gtest/gtest.h>

#include "geometry/clipped_texture_triangle.h"
#include "geometry/triangle_corner.h"
#include "raster_helpers.h"
#include "support/machine_fixture.h"
#include "test_meshes.h"

namespace prism::geometry {
namespace {

using test::CountDrawn;
using test::Pixel;
using test::RowExtent;

class FillTexturedTriangleTest : public prism::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    texture_.emplace();
    destination_.emplace();
    test::FillCellTexture(*texture_);
    FillTexture = &*texture_;
  }
  void TearDown() override {
    FillTexture = nullptr;
    destination_.reset();
    texture_.reset();
    MachineTest::TearDown();
  }
  // Corners as (x, y, u, v); the filler itself takes v before u.
  void Fill(TriangleCorner a, TriangleCorner b, TriangleCorner c) {
    FillTexturedTriangle(a.x, a.y, b.x, b.y, c.x, c.y, a.v, a.u, b.v, b.u, c.v, c.u, *destination_);
  }
  void Clip(TriangleCorner a, TriangleCorner b, TriangleCorner c) {
    ClippedTextureTriangle(a.x, a.y, b.x, b.y, c.x, c.y, a.u, a.v, b.u, b.v, c.u, c.v, *destination_, *texture_);
  }

  std::optional<platform::Segment> texture_;
  std::optional<platform::ChunkyBuffer> destination_;
};

TEST_F(FillTexturedTriangleTest, AFlatTriangleDrawsNothing) {
  Fill({10, 50, 4, 4}, {30, 50, 60, 4}, {60, 50, 100, 4});
  Fill({10, 0, 4, 4}, {319, 0, 60, 4}, {100, 0, 100, 4});
  EXPECT_EQ(CountDrawn(*destination_), 0);
}

TEST_F(FillTexturedTriangleTest, DrawsNothingWithoutATexture) {
  FillTexture = nullptr;
  Fill({10, 10, 4, 4}, {60, 20, 60, 4}, {30, 60, 100, 4});
  EXPECT_EQ(CountDrawn(*destination_), 0);
}

// The texel arguments come v first, and u and v are unsigned 8.8 words: a
// signed 252 x 256 would read from the row above and the column 4 to the
// left. Only the one texel the corners name is marked in the texture.
TEST_F(FillTexturedTriangleTest, ReadsTexelsWithVBeforeUAndUnsignedAccumulators) {
  struct Case {
    std::int16_t u, v;
  };
  constexpr std::uint8_t kMark = 99;
  for (const Case c : {Case{40, 200}, Case{252, 16}, Case{252, 252}, Case{4, 252}}) {
    SCOPED_TRACE(::testing::Message() << c.u << "," << c.v);
    destination_.emplace();
    texture_.emplace();
    for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) (*texture_)[static_cast<std::uint16_t>(i)] = 1;
    (*texture_)[static_cast<std::uint16_t>(c.u + 256 * c.v)] = kMark;
    FillTexture = &*texture_;
    Fill({100, 40, c.u, c.v}, {160, 70, c.u, c.v}, {90, 110, c.u, c.v});
    int drawn = 0;
    for (int y = 40; y <= 110; ++y) {
      const auto extent = RowExtent(*destination_, y);
      if (!extent) continue;
      for (int x = extent->first; x <= extent->second; ++x) {
        ASSERT_EQ(Pixel(*destination_, x, y), kMark) << x << "," << y;
        ++drawn;
      }
    }
    EXPECT_GT(drawn, 1500);
  }
}

// Both edges start at the top corner with its texel; the lower half starts
// its left edge again at the middle corner, so the middle row begins with
// the middle corner's texel.
TEST_F(FillTexturedTriangleTest, StartsTheTopAndTheMiddleRowAtTheirCornersTexels) {
  const TriangleCorner top{100, 40, 4, 4};
  const TriangleCorner middle{60, 80, 120, 70};
  const TriangleCorner bottom{140, 120, 200, 230};
  Fill(top, middle, bottom);
  EXPECT_EQ(Pixel(*destination_, 100, 40), test::CellTexel(4, 4));
  const auto middle_row = RowExtent(*destination_, 80);
  ASSERT_TRUE(middle_row);
  EXPECT_EQ(middle_row->first, 60);
  EXPECT_EQ(Pixel(*destination_, 60, 80), test::CellTexel(120, 70));
}

// A and B level, C above: B counts as the first of the two, becomes the
// middle corner, and the middle row starts exactly at B. Had A come first,
// the row would start where the long edge lags, 8 pixels right of B.
TEST_F(FillTexturedTriangleTest, SortsLevelCornersWithBFirst) {
  Fill({140, 14, 4, 4}, {60, 14, 60, 60}, {100, 10, 100, 100});
  const auto last_row = RowExtent(*destination_, 14);
  ASSERT_TRUE(last_row);
  EXPECT_EQ(last_row->first, 60);
  // The right edge divides by its row count plus one and reaches only 132.
  EXPECT_EQ(last_row->second, 132);
}

struct ClipCase {
  const char* where;
  TriangleCorner a, b, c;
};

TEST_F(FillTexturedTriangleTest, ClippingATriangleEntirelyOffScreenDrawsNothing) {
  const ClipCase cases[] = {
      {"left of column 0", {-50, 10, 4, 4}, {-10, 50, 100, 4}, {-30, 90, 50, 100}},
      {"right of column 319", {320, 10, 4, 4}, {400, 50, 100, 4}, {350, 90, 50, 100}},
      {"above row 0", {50, -90, 4, 4}, {100, -40, 100, 4}, {70, -1, 50, 100}},
      {"below row 199", {50, 200, 4, 4}, {100, 240, 100, 4}, {70, 290, 50, 100}},
  };
  for (const auto& c : cases) {
    destination_.emplace();
    Clip(c.a, c.b, c.c);
    EXPECT_EQ(CountDrawn(*destination_), 0) << c.where;
    EXPECT_TRUE(test::TailUntouched(*destination_)) << c.where;
  }
}

TEST_F(FillTexturedTriangleTest, ClippingATriangleOnScreenIsTheFillAlone) {
  const TriangleCorner a{0, 0, 4, 4}, b{319, 90, 120, 40}, c{150, 199, 60, 130};
  Clip(a, b, c);
  platform::ChunkyBuffer clipped = std::move(*destination_);
  destination_.emplace();
  Fill(a, b, c);
  for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) {
    ASSERT_EQ(clipped[static_cast<std::uint16_t>(i)], (*destination_)[static_cast<std::uint16_t>(i)]) << i;
  }
  EXPECT_GT(CountDrawn(clipped), 10000);
}

// Corners off the sides, within the 16-bit bounds: the picture is the part
// inside the screen, with the clipped corners on the screen's edges.
TEST_F(FillTexturedTriangleTest, ClippingKeepsThePartOnScreen) {
  Clip({-30, 50, 4, 4}, {50, -30, 100, 4}, {80, 80, 50, 100});
  EXPECT_TRUE(test::TailUntouched(*destination_));
  EXPECT_NE(Pixel(*destination_, 33, 33), 0);
  EXPECT_NE(Pixel(*destination_, 0, 40), 0);
  EXPECT_NE(Pixel(*destination_, 40, 0), 0);
  EXPECT_EQ(Pixel(*destination_, 0, 0), 0);
  for (int y = 0; y < 200; ++y) {
    const auto extent = RowExtent(*destination_, y);
    if (!extent) continue;
    EXPECT_LE(extent->second, 80) << y;
    EXPECT_LE(y, 80);
  }

  destination_.emplace();
  Clip({280, 150, 4, 4}, {350, 170, 100, 4}, {300, 230, 50, 100});
  EXPECT_TRUE(test::TailUntouched(*destination_));
  EXPECT_NE(Pixel(*destination_, 310, 190), 0);
  EXPECT_NE(Pixel(*destination_, 319, 190), 0);
  EXPECT_NE(Pixel(*destination_, 310, 199), 0);
  EXPECT_NE(Pixel(*destination_, 319, 199), 0);
  // Nothing wrapped round to the left of the next row.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 270; ++x) ASSERT_EQ(Pixel(*destination_, x, y), 0) << x << "," << y;
  }
}

}  // namespace
}  // namespace prism::geometry
