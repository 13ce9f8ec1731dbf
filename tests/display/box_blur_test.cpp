#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "display/box_blur.h"
#include "display_test_support.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"

namespace prism::display {
namespace {

using platform::ChunkyBuffer;
using prism::testing::MachineTest;

std::uint8_t& Pixel(ChunkyBuffer& image, int x, int y) { return image[static_cast<std::uint16_t>(y * 320 + x)]; }

std::vector<std::uint8_t> Bytes(const platform::Segment& block) {
  return std::vector<std::uint8_t>(block.data(), block.data() + platform::kSegmentBytes);
}

// The filter read plainly: a 65,536-byte image of the block, every offset
// taken modulo 65,536, each pixel's sum divided as written; in place when
// source and destination are the same vector.
void ReferenceBlur(int x, int y, int width, int height, const std::vector<std::uint8_t>& source,
                   std::vector<std::uint8_t>& destination, int divisor) {
  for (int r = 0; r < height; ++r) {
    for (int i = 0; i < width; ++i) {
      const int o = (y + r) * 320 + x + i;
      int sum = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) sum += source[static_cast<std::size_t>((o + dy * 320 + dx) & 0xFFFF)];
      }
      destination[static_cast<std::size_t>(o & 0xFFFF)] = static_cast<std::uint8_t>(std::min(sum / divisor, 255));
    }
  }
}

struct FlatCase {
  const char* name;
  std::uint16_t x, y, width, height;
  bool in_place;
  std::uint8_t divisor;
  std::uint8_t inside;  // every filtered pixel but the two next to the image's ends
  std::uint8_t corner;  // pixels (0, 1) and (319, 198) of a full-width pass
};

class FlatImageBlurTest : public MachineTest, public ::testing::WithParamInterface<FlatCase> {};

// All 255: divisor 9 keeps 255, divisor 10 gives 229; the full-width pass
// reads 0 just before and just after the image (the zeroed tail). Rows 0 and
// 199 and everything outside the rectangle are never written.
TEST_P(FlatImageBlurTest, FlatImageKeepsOrDimsItsLevel) {
  const FlatCase c = GetParam();
  ChunkyBuffer source;
  ChunkyBuffer separate;
  for (std::uint16_t i = 0; i < platform::kChunkyBytes; ++i) {
    source[i] = 255;
    separate[i] = 0x33;
  }
  ChunkyBuffer& destination = c.in_place ? source : separate;
  const auto before = Bytes(destination);
  BoxBlur(c.x, c.y, c.width, c.height, source, destination, c.divisor);
  for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) {
    const int x = static_cast<int>(i % 320);
    const int y = static_cast<int>(i / 320);
    const bool filtered = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
    const bool end = (x == 0 && y == 1) || (x == 319 && y == 198);
    const std::uint8_t expected = !filtered ? before[i] : (end && c.width == 320 ? c.corner : c.inside);
    ASSERT_EQ(destination[static_cast<std::uint16_t>(i)], expected) << "x " << x << " y " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, FlatImageBlurTest,
    ::testing::Values(FlatCase{"InnerInPlaceDivisor9", 1, 1, 318, 198, true, 9, 255, 0},
                      FlatCase{"InnerDivisor10", 1, 1, 318, 198, false, 10, 229, 0},
                      FlatCase{"FullWidthDivisor9", 0, 1, 320, 198, false, 9, 255, 226},
                      FlatCase{"FullWidthDivisor10", 0, 1, 320, 198, false, 10, 229, 204},
                      FlatCase{"GlowRectangleDivisor10", 0, 1, 320, 148, false, 10, 229, 204}),
    [](const auto& info) { return std::string(info.param.name); });

struct SmearCase {
  int x, y;
  std::uint8_t in_place, separate;
};

class SmearTest : public MachineTest, public ::testing::WithParamInterface<SmearCase> {};

// One bright pixel of 90 at (10, 10), divisor 9. Apart, the 3 x 3 block
// around it becomes 10. In place, a pixel's left and upper neighbours are
// already replaced, so the spot grows to the right and downward and never
// upward.
TEST_P(SmearTest, InPlaceSpreadsDownAndRight) {
  const SmearCase c = GetParam();
  ChunkyBuffer image, apart;
  Pixel(image, 10, 10) = 90;
  BoxBlur(1, 1, 318, 198, image, apart, 9);
  BoxBlur(1, 1, 318, 198, image, image, 9);
  EXPECT_EQ(Pixel(image, c.x, c.y), c.in_place) << c.x << "," << c.y;
  EXPECT_EQ(Pixel(apart, c.x, c.y), c.separate) << c.x << "," << c.y;
}

INSTANTIATE_TEST_SUITE_P(Pixels, SmearTest,
                         ::testing::Values(SmearCase{10, 8, 0, 0}, SmearCase{9, 9, 10, 10}, SmearCase{10, 9, 11, 10},
                                           SmearCase{11, 9, 11, 10}, SmearCase{12, 9, 1, 0},
                                           SmearCase{9, 10, 12, 10}, SmearCase{10, 10, 14, 10},
                                           SmearCase{11, 10, 4, 10}, SmearCase{8, 9, 0, 0}),
                         [](const auto& info) {
                           return prism::testing::CaseName("At", info.param.x, "_", info.param.y);
                         });

struct ReferenceCase {
  const char* name;
  std::uint16_t x, y, width, height;
  bool in_place;
  std::uint8_t divisor;
};

class BlurReferenceTest : public MachineTest, public ::testing::WithParamInterface<ReferenceCase> {};

// Random pictures against the plain reading of the filter, for the scenes'
// rectangles and divisors, other divisors, and rectangles whose neighbours
// run off either end of the segment; with and without the wide vector
// paths.
TEST_P(BlurReferenceTest, MatchesThePlainFilter) {
  const ReferenceCase c = GetParam();
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "wide vectors" : "SSE2 and scalar");
    const testing::WideVectorsSetting setting(wide);
    ChunkyBuffer source, separate;
    testing::FillPatternImage(source, 71);
    testing::FillPatternImage(separate, 72);
    ChunkyBuffer& destination = c.in_place ? source : separate;
    const std::vector<std::uint8_t> source_bytes = Bytes(source);
    std::vector<std::uint8_t> expected = Bytes(destination);
    ReferenceBlur(c.x, c.y, c.width, c.height, c.in_place ? expected : source_bytes, expected, c.divisor);
    BoxBlur(c.x, c.y, c.width, c.height, source, destination, c.divisor);
    EXPECT_EQ(Bytes(destination), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, BlurReferenceTest,
    ::testing::Values(ReferenceCase{"FullWidthInPlace10", 0, 1, 320, 198, true, 10},
                      ReferenceCase{"InnerInPlace9", 1, 1, 318, 198, true, 9},
                      ReferenceCase{"GlowInPlace10", 0, 1, 320, 148, true, 10},
                      ReferenceCase{"FullWidthApart9", 0, 1, 320, 198, false, 9},
                      ReferenceCase{"OddDivisor", 3, 7, 100, 50, false, 13},
                      ReferenceCase{"LargestDivisor", 0, 1, 320, 198, true, 255},
                      ReferenceCase{"SmallDivisorSaturates", 1, 1, 318, 198, false, 1},
                      ReferenceCase{"WholeImageFromRowZero", 0, 0, 320, 200, true, 9}),
    [](const auto& info) { return std::string(info.param.name); });

// Pictures whose in-place rows keep the vector lanes' two runs apart (a flat
// level leaves the run from below a level short for good), so that each
// segment's true end has to be told from the segment before: level by
// level, segment by segment, and in patches among noise and black.
struct LaneRunsCase {
  const char* name;
  std::uint8_t (*level)(int x, int y, std::uint8_t noise);
};

constexpr LaneRunsCase kLaneRunsPictures[] = {
    {"OneLevel", [](int, int, std::uint8_t) -> std::uint8_t { return 200; }},
    {"LevelPerFortyColumns",
     [](int x, int, std::uint8_t) { return static_cast<std::uint8_t>(30 + 27 * ((x / 40) % 8)); }},
    {"BlackAndLevelByTurns",
     [](int x, int y, std::uint8_t) { return static_cast<std::uint8_t>(((x / 40 + y) % 2) * 173); }},
    {"LevelsEdgeBetweenSegments",
     [](int x, int y, std::uint8_t) { return static_cast<std::uint8_t>((x + y) % 80 < 37 ? 90 : 91); }},
    {"PatchesInNoise",
     [](int x, int y, std::uint8_t noise) {
       return (x / 16 + y / 8) % 3 == 0 ? noise : static_cast<std::uint8_t>(60 + 40 * ((x / 16 + y / 8) % 5));
     }},
};

class LaneRunsTest : public MachineTest,
                     public ::testing::WithParamInterface<std::tuple<LaneRunsCase, ReferenceCase>> {};

TEST_P(LaneRunsTest, InPlaceRowsMatchThePlainFilter) {
  const auto& [picture, c] = GetParam();
  ChunkyBuffer image;
  testing::TestNumbers numbers(77);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) Pixel(image, x, y) = picture.level(x, y, numbers.Next());
  }
  std::vector<std::uint8_t> expected = Bytes(image);
  ReferenceBlur(c.x, c.y, c.width, c.height, expected, expected, c.divisor);
  BoxBlur(c.x, c.y, c.width, c.height, image, image, c.divisor);
  EXPECT_EQ(Bytes(image), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, LaneRunsTest,
    ::testing::Combine(::testing::ValuesIn(kLaneRunsPictures),
                       ::testing::Values(ReferenceCase{"Inner9", 1, 1, 318, 198, true, 9},
                                         ReferenceCase{"FullWidth10", 0, 1, 320, 198, true, 10},
                                         ReferenceCase{"FullWidth17", 0, 1, 320, 198, true, 17})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// Every 8-bit divisor from 9 up truncates as a division does.
TEST_F(MachineTest, BoxBlurTruncatesForEveryDivisor) {
  ChunkyBuffer source, destination;
  testing::TestNumbers numbers(75);
  // Rows of rising levels: the 26 filtered rows meet sums from about 100 up
  // to the flat 255 rows' 2,295, the largest there is.
  for (std::uint16_t i = 0; i < platform::kChunkyBytes; ++i) {
    source[i] = static_cast<std::uint8_t>(std::min(255, (i / 320) * 11 + (numbers.Next() & 7)));
  }
  const std::vector<std::uint8_t> source_bytes = Bytes(source);
  for (int divisor = 9; divisor <= 255; ++divisor) {
    std::vector<std::uint8_t> expected = Bytes(destination);
    ReferenceBlur(1, 1, 318, 26, source_bytes, expected, divisor);
    BoxBlur(1, 1, 318, 26, source, destination, static_cast<std::uint8_t>(divisor));
    ASSERT_EQ(Bytes(destination), expected) << "divisor " << divisor;
  }
}

// In place every quotient feeds the next pixel's sum, so an inexact quotient
// for any one divisor would spread along the rows; full width, the chain runs
// on through the row ends.
TEST_F(MachineTest, BoxBlurInPlaceTruncatesForEveryDivisor) {
  testing::TestNumbers numbers(76);
  std::vector<std::uint8_t> original(platform::kSegmentBytes, 0);
  for (std::uint16_t i = 0; i < platform::kChunkyBytes; ++i) {
    original[i] = static_cast<std::uint8_t>(std::min(255, (i / 320) * 11 + (numbers.Next() & 15)));
  }
  for (int divisor = 1; divisor <= 255; ++divisor) {
    for (const bool full_width : {false, true}) {
      ChunkyBuffer image;
      std::copy(original.begin(), original.end(), image.data());
      std::vector<std::uint8_t> expected = original;
      const std::uint16_t x = full_width ? 0 : 1;
      const std::uint16_t width = full_width ? 320 : 318;
      ReferenceBlur(x, 1, width, 26, expected, expected, divisor);
      BoxBlur(x, 1, width, 26, image, image, static_cast<std::uint8_t>(divisor));
      ASSERT_EQ(Bytes(image), expected) << "divisor " << divisor << (full_width ? " full width" : " inner");
    }
  }
}

TEST_F(MachineTest, BoxBlurWithDivisorZeroLeavesTheDestination) {
  ChunkyBuffer source, destination;
  testing::FillPatternImage(source, 73);
  testing::FillPatternImage(destination, 74);
  const auto before = Bytes(destination);
  BoxBlur(0, 1, 320, 198, source, destination, 0);
  EXPECT_EQ(Bytes(destination), before);
}

}  // namespace
}  // namespace prism::display
