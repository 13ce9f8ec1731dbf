/*
 * Checks ZoomPicture, which stretches the part of a picture inside a given margin over a whole
 * destination buffer, together with the rounding table it goes with. The fixture fills that table
 * and allocates a fresh destination for each test. The tests then paint a source picture, zoom it
 * and read pixels back. Painting each byte with its own row or column lets an output pixel tell
 * which source row or column it came from.
 */
#include "scenes/zoom_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "display/wide_vectors.h"
#include "support/machine_fixture.h"

namespace prism::scenes {
namespace {

using platform::ChunkyBuffer;
using prism::testing::MachineTest;

constexpr int kWidth = platform::kChunkyWidth;
constexpr int kHeight = platform::kChunkyHeight;

TEST(ZoomTableTest, EntriesRoundHalvesAwayFromZero) {
  FillZoomTable();
  struct Case {
    std::uint16_t k;
    std::int16_t value;
  };
  // The values are 5k/8, the 200 to 320 ratio of the screen: k = 4 gives 2.5 and so 3, k = 156
  // gives 97.5 and so 98.
  const Case cases[] = {{0, 0}, {1, 1}, {4, 3}, {12, 8}, {156, 98}, {160, 100}, {316, 198}, {320, 200}};
  for (const Case& c : cases) EXPECT_EQ(ZoomTable[c.k], c.value) << "entry " << c.k;
}

class ZoomPictureTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    FillZoomTable();
    destination_ = std::make_unique<ChunkyBuffer>();
  }
  void TearDown() override {
    destination_.reset();
    MachineTest::TearDown();
  }
  // The largest index, 199 x 320 + 319 = 63,999, still fits 16 bits.
  std::uint8_t Out(int c, int r) const { return (*destination_)[static_cast<std::uint16_t>(r * kWidth + c)]; }
  std::unique_ptr<ChunkyBuffer> destination_;
  std::vector<std::uint8_t> picture_ = std::vector<std::uint8_t>(platform::kChunkyBytes);
  // The fixed-extent span needs picture_ to keep exactly kChunkyBytes elements, so tests overwrite
  // its bytes but never resize it.
  std::span<const std::uint8_t, platform::kChunkyBytes> Picture() const {
    return std::span<const std::uint8_t, platform::kChunkyBytes>(picture_.data(), platform::kChunkyBytes);
  }
};

TEST_F(ZoomPictureTest, NoMarginCopiesThePicture) {
  // Takes bits 24 to 31 of the product, so neighbours differ widely (158 at i = 1, 60 at i = 2)
  // and a shift by one pixel shows.
  for (std::size_t i = 0; i < picture_.size(); ++i) picture_[i] = static_cast<std::uint8_t>((i * 2'654'435'761u) >> 24);
  ZoomPicture(Picture(), *destination_, 0);
  for (std::uint16_t i = 0; i < platform::kChunkyBytes; ++i) ASSERT_EQ((*destination_)[i], picture_[i]) << i;
}

// Pictures whose bytes name their own row, or their column (low 8 bits).
void FillRows(std::vector<std::uint8_t>& picture) {
  for (int r = 0; r < kHeight; ++r) {
    for (int c = 0; c < kWidth; ++c) picture[r * kWidth + c] = static_cast<std::uint8_t>(r);
  }
}
// Columns 256 to 319 wrap to 0 to 63, so a byte alone cannot tell column 0 from column 256.
void FillColumns(std::vector<std::uint8_t>& picture) {
  for (int r = 0; r < kHeight; ++r) {
    for (int c = 0; c < kWidth; ++c) picture[r * kWidth + c] = static_cast<std::uint8_t>(c);
  }
}

TEST_F(ZoomPictureTest, LargestMarginShowsTheCentralEightByFive) {
  FillRows(picture_);
  ZoomPicture(Picture(), *destination_, kLargestZoom);
  // Margin 156 leaves 320 - 312 = 8 columns and 5 rows: rows 98 to 102, columns 156 to 163.
  EXPECT_EQ(Out(0, 0), 98);
  EXPECT_EQ(Out(0, 199), 102);
  FillColumns(picture_);
  ZoomPicture(Picture(), *destination_, kLargestZoom);
  EXPECT_EQ(Out(0, 0), 156);
  EXPECT_EQ(Out(319, 0), 163);
}

TEST_F(ZoomPictureTest, EveryMarginFollowsItsRowAndColumnMaps) {
  // The maps of the formula, computed here on their own, for every margin
  // the bounce reaches; every source pixel they name lies on the picture.
  for (int z = 0; z <= kLargestZoom; ++z) {
    const int a = ZoomTable[z];
    const int b = ZoomTable[kWidth - 2 * z];
    // The division truncates where the table rounds: at z = 1, h is 198 (from 198.75) but b is
    // 199.
    const int h = ((kWidth - 2 * z) * kHeight) / kWidth;
    std::array<int, kWidth> column{};
    std::array<int, kHeight> row{};
    for (int c = 0; c < kWidth; ++c) column[c] = (h * c) / kHeight + z;
    for (int r = 0; r < kHeight; ++r) row[r] = (b * r) / kHeight + a;
    ASSERT_LT(row[kHeight - 1], kHeight) << "z " << z;
    ASSERT_LT(column[kWidth - 1], kWidth) << "z " << z;

    FillRows(picture_);
    ZoomPicture(Picture(), *destination_, static_cast<std::uint16_t>(z));
    // Sampling along a diagonal tests every output row while also varying the column.
    for (int r = 0; r < kHeight; ++r) ASSERT_EQ(Out(r % kWidth, r), row[r]) << "z " << z << " r " << r;
    FillColumns(picture_);
    ZoomPicture(Picture(), *destination_, static_cast<std::uint16_t>(z));
    for (int c = 0; c < kWidth; ++c) {
      ASSERT_EQ(Out(c, c % kHeight), static_cast<std::uint8_t>(column[c])) << "z " << z << " c " << c;
    }
  }
}

// The byte shuffles, where the processor has them, and the column-by-column
// picks give the same picture at every margin, windows at the rows' ends
// included.
TEST_F(ZoomPictureTest, ShufflesAndPlainPicksAgreeAtEveryMargin) {
  for (std::size_t i = 0; i < picture_.size(); ++i) picture_[i] = static_cast<std::uint8_t>((i * 2'654'435'761u) >> 24);
  const bool allowed = display::WideVectorsAllowed;
  std::vector<std::uint8_t> plain(platform::kChunkyBytes);
  for (int z = 0; z <= kLargestZoom; ++z) {
    display::WideVectorsAllowed = false;
    ZoomPicture(Picture(), *destination_, static_cast<std::uint16_t>(z));
    std::copy(destination_->data(), destination_->data() + platform::kChunkyBytes, plain.begin());
    // Restored before the assertion, since a failing ASSERT leaves the test at once and would
    // otherwise leave the flag off for later tests.
    display::WideVectorsAllowed = allowed;
    // Clearing keeps pixels of the first pass from standing in for ones the second fails to write.
    std::fill_n(destination_->data(), platform::kChunkyBytes, std::uint8_t{0});
    ZoomPicture(Picture(), *destination_, static_cast<std::uint16_t>(z));
    ASSERT_TRUE(std::equal(plain.begin(), plain.end(), destination_->data())) << "z " << z;
  }
}

TEST_F(ZoomPictureTest, MarginAbove156IsTakenAs156) {
  FillRows(picture_);
  ZoomPicture(Picture(), *destination_, kLargestZoom);
  std::vector<std::uint8_t> largest(destination_->data(), destination_->data() + platform::kChunkyBytes);
  // At 160 the remaining width 320 - 2z reaches 0, and beyond that it would be negative.
  for (const std::uint16_t z : {157, 160, 200, 65'535}) {
    ZoomPicture(Picture(), *destination_, z);
    ASSERT_TRUE(std::equal(largest.begin(), largest.end(), destination_->data())) << "z " << z;
  }
}

}  // namespace
}  // namespace prism::scenes
