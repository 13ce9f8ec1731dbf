#include "scenes/render_relief.h"

#include <gtest/gtest.h>

#include <memory>

#include "display/block_moves.h"
#include "support/machine_fixture.h"

namespace prism::scenes {
namespace {

using platform::ChunkyBuffer;
using prism::testing::MachineTest;

constexpr int kWidth = platform::kChunkyWidth;

class RenderReliefTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    emboss_ = std::make_unique<ChunkyBuffer>();
    relief_ = std::make_unique<ChunkyBuffer>();
    for (std::uint16_t i = 0; i < platform::kChunkyBytes; ++i) (*emboss_)[i] = 128;
    display::FillWords(*relief_, platform::kChunkyBytes / 2, kReliefBackground);
  }
  void TearDown() override {
    emboss_.reset();
    relief_.reset();
    MachineTest::TearDown();
  }
  // The emboss byte the relief takes as row r, column j of its window.
  void SetSample(int r, int j, std::uint8_t value) {
    (*emboss_)[static_cast<std::uint16_t>(3'364 + 319 * r + j)] = value;
  }
  std::uint8_t At(int x, int y) const { return (*relief_)[static_cast<std::uint16_t>(y * kWidth + x)]; }
  // Rows of column x that differ from the background.
  std::vector<int> RowsChanged(int x) const {
    std::vector<int> rows;
    for (int y = 0; y < platform::kChunkyHeight; ++y) {
      if (At(x, y) != kReliefBackground) rows.push_back(y);
    }
    return rows;
  }
  std::unique_ptr<ChunkyBuffer> emboss_, relief_;
};

TEST_F(RenderReliefTest, FlatEmbossDrawsTheBackgroundLevel) {
  RenderRelief(*emboss_, *relief_);
  for (std::uint16_t i = 0; i < platform::kChunkyBytes; ++i) ASSERT_EQ((*relief_)[i], kReliefBackground) << i;
  for (std::uint32_t i = platform::kChunkyBytes; i < platform::kSegmentBytes; ++i) {
    ASSERT_EQ((*relief_)[static_cast<std::uint16_t>(i)], 0) << "tail " << i;
  }
}

TEST_F(RenderReliefTest, BlockHeightAndColumnsFollowTheSample) {
  // A flat relief's blocks cover rows 3 + r to 9 + r, so a block stays in
  // sight only where it rises above the rows in front of it. Sample 167 at
  // r = 50, rightmost: h = 168, top = 35 + 50 - 42 = 43.
  SetSample(50, 0, 167);
  RenderRelief(*emboss_, *relief_);
  const std::vector<int> expected = {43, 44, 45, 46, 47, 48, 49};
  EXPECT_EQ(RowsChanged(318), expected);
  EXPECT_EQ(RowsChanged(319), expected);
  EXPECT_EQ(At(319, 43), 168);
  EXPECT_TRUE(RowsChanged(317).empty());
}

TEST_F(RenderReliefTest, NearerRowsHideFartherOnes) {
  // A tall block at r = 20 (h = 200, rows 5 to 11) and a nearer one at
  // r = 25 (h = 196, rows 11 to 17), which takes row 11 over.
  SetSample(20, 10, 199);
  SetSample(25, 10, 195);
  RenderRelief(*emboss_, *relief_);
  const int x = 318 - 2 * 10;
  for (int y = 5; y <= 10; ++y) EXPECT_EQ(At(x, y), 200) << "row " << y;
  for (int y = 11; y <= 17; ++y) EXPECT_EQ(At(x, y), 196) << "row " << y;
  EXPECT_EQ(At(x, 4), kReliefBackground);
  EXPECT_EQ(At(x, 18), kReliefBackground);
}

TEST_F(RenderReliefTest, BlocksAreClippedToTheImage) {
  // A bright sample at the back would start at row -28; a dark one at the
  // front reaches row 205.
  SetSample(0, 5, 254);
  SetSample(164, 7, 0);
  // 255 + 1 wraps to level 0, which stands at the very front.
  SetSample(164, 9, 255);
  RenderRelief(*emboss_, *relief_);
  EXPECT_TRUE(RowsChanged(318 - 2 * 5).empty());
  const std::vector<int> front = {199};
  EXPECT_EQ(RowsChanged(318 - 2 * 7), front);
  EXPECT_EQ(At(318 - 2 * 7, 199), 1);
  EXPECT_EQ(RowsChanged(318 - 2 * 9), front);
  EXPECT_EQ(At(318 - 2 * 9, 199), 0);
  for (std::uint32_t i = platform::kChunkyBytes; i < platform::kSegmentBytes; ++i) {
    ASSERT_EQ((*relief_)[static_cast<std::uint16_t>(i)], 0) << "tail " << i;
  }
}

}  // namespace
}  // namespace prism::scenes
