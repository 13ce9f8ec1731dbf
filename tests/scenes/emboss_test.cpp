#include "scenes/emboss.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "support/machine_fixture.h"

namespace prism::scenes {
namespace {

using platform::ChunkyBuffer;
using prism::testing::MachineTest;

constexpr std::uint16_t kWidth = platform::kChunkyWidth;

TEST(EmbossDirectionsTest, EntriesAroundTheCircle) {
  BuildEmbossDirections();
  struct Case {
    std::uint16_t k;
    std::int16_t x, y;
  };
  // 0 below, 16 to the right, 32 above, 48 to the left, and the scene's 20.
  const Case cases[] = {{0, 0, 3},   {16, 3, 0}, {20, 3, -1}, {32, 0, -3},
                        {48, -3, 0}, {64, 0, 3}, {255, 0, 3}, {4, 1, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(EmbossDirections.x[c.k], c.x) << "entry " << c.k;
    EXPECT_EQ(EmbossDirections.y[c.k], c.y) << "entry " << c.k;
  }
}

TEST(EmbossDirectionsTest, TableRepeatsEverySixtyFourSteps) {
  BuildEmbossDirections();
  for (std::uint16_t k = 64; k < kEmbossDirectionCount; ++k) {
    EXPECT_EQ(EmbossDirections.x[k], EmbossDirections.x[k % 64]) << k;
    EXPECT_EQ(EmbossDirections.y[k], EmbossDirections.y[k % 64]) << k;
  }
}

TEST(EmbossLevelTest, LimitsOfTheDifference) {
  struct Case {
    std::uint8_t a, b, level;
  };
  const Case cases[] = {
      {50, 50, 128}, {0, 125, 253}, {0, 126, 254}, {0, 127, 254}, {0, 255, 254},
      {127, 0, 1},   {128, 0, 0},   {255, 0, 0},   {200, 73, 1},  {200, 72, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EmbossLevel(c.a, c.b), c.level) << int{c.a} << " against " << int{c.b};
  }
}

class EmbossTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    BuildEmbossDirections();
    source_ = std::make_unique<ChunkyBuffer>();
    destination_ = std::make_unique<ChunkyBuffer>();
    for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) (*destination_)[static_cast<std::uint16_t>(i)] = 77;
  }
  void TearDown() override {
    source_.reset();
    destination_.reset();
    MachineTest::TearDown();
  }
  void FillImage(std::uint8_t value) {
    for (std::uint16_t i = 0; i < platform::kChunkyBytes; ++i) (*source_)[i] = value;
  }
  std::uint8_t Out(int x, int y) const { return (*destination_)[static_cast<std::uint16_t>(y * kWidth + x)]; }
  std::unique_ptr<ChunkyBuffer> source_, destination_;
};

TEST_F(EmbossTest, FlatImageIsMidGreyAndOuterRowsStayUnwritten) {
  FillImage(90);
  Emboss(*source_, *destination_, 20);
  for (int y = 0; y < platform::kChunkyHeight; ++y) {
    const std::uint8_t expected = (y >= 1 && y <= 197) ? 128 : 77;
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(Out(x, y), expected) << x << ", " << y;
  }
}

TEST_F(EmbossTest, NeighbourIsTakenByLinearOffset) {
  // Entry 20 is (3, -1): the neighbour of (318, 50) is three to the right of
  // it on the row above, which by linear offset is column 1 of row 50.
  FillImage(100);
  (*source_)[50 * kWidth + 1] = 160;
  Emboss(*source_, *destination_, 20);
  EXPECT_EQ(Out(318, 50), 188);
  // The pixel itself raised: its own emboss is darker, and so is that of
  // the pixel whose neighbour it is not.
  EXPECT_EQ(Out(1, 50), 68);
  EXPECT_EQ(Out(317, 50), 128);
  EXPECT_EQ(Out(0, 50), 128);
}

TEST_F(EmbossTest, ExplicitRowsLeaveTheRestAlone) {
  // The interference scene's window: rows 5 to 191 from rows y and y + 3.
  for (int y = 0; y < platform::kChunkyHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      (*source_)[static_cast<std::uint16_t>(y * kWidth + x)] = static_cast<std::uint8_t>(y);
  }
  Emboss(*source_, *destination_, 0, 5, 191);
  for (int y = 0; y < platform::kChunkyHeight; ++y) {
    const std::uint8_t expected = (y >= 5 && y <= 191) ? 131 : 77;
    EXPECT_EQ(Out(0, y), expected) << "row " << y;
    EXPECT_EQ(Out(319, y), expected) << "row " << y;
  }
}

TEST_F(EmbossTest, ReadsPastTheImageStayInsideTheBlock) {
  // Entry 0 reaches three rows down: row 197 reads row 200, the zeroed tail.
  FillImage(10);
  Emboss(*source_, *destination_, 0);
  EXPECT_EQ(Out(0, 196), 128);
  EXPECT_EQ(Out(0, 197), 118);
  // Entry 32 reaches three rows up: from row 1 that is before offset 0,
  // which wraps to the block's zeroed end.
  Emboss(*source_, *destination_, 32);
  EXPECT_EQ(Out(5, 1), 118);
  EXPECT_EQ(Out(5, 3), 128);
}

TEST_F(EmbossTest, WrappingStartMatchesTheStraightRun) {
  // A far address near the block's end makes every read wrap; the result
  // must be the same bytes as from offset 0.
  for (std::uint16_t i = 0; i < platform::kChunkyBytes; ++i) {
    (*source_)[i] = static_cast<std::uint8_t>((i * 2'654'435'761u) >> 24);
  }
  ChunkyBuffer shifted;
  ChunkyBuffer shifted_out;
  constexpr std::uint16_t kShift = 60'000;
  for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) {
    shifted[static_cast<std::uint16_t>(i + kShift)] = (*source_)[static_cast<std::uint16_t>(i)];
  }
  Emboss(*source_, *destination_, 20);
  Emboss(display::ConstFarAddress(shifted, kShift), display::FarAddress(shifted_out, kShift), 20);
  for (std::uint16_t i = kWidth; i < 198 * kWidth; ++i) {
    ASSERT_EQ(shifted_out[static_cast<std::uint16_t>(i + kShift)], (*destination_)[i]) << "offset " << i;
  }
}

}  // namespace
}  // namespace prism::scenes
