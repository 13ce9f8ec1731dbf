/*
 * Checks the block clears, fills and copies against results worked out byte by byte. Most tests
 * fill a segment with known bytes, derive the expected bytes from a copy, run the operation and
 * compare the whole segment, so that a write outside the run fails as surely as a missing one.
 * Offsets are 16 bits wide and wrap at the segment's end; counts are in 32-bit or 16-bit words,
 * not bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "display/block_moves.h"
#include "display/palette.h"
#include "display_test_support.h"
#include "support/machine_fixture.h"

namespace prism::display {
namespace {

using platform::Segment;
using prism::testing::MachineTest;

// The block's bytes with [offset, offset + length) (wrapping) set to value.
std::vector<std::uint8_t> WithRun(const Segment& block, std::uint16_t offset, std::uint32_t length,
                                  std::uint8_t value) {
  std::vector<std::uint8_t> bytes(block.data(), block.data() + platform::kSegmentBytes);
  // The cast does the wrapping: 0xFFF8 + 8 becomes 0. The length has 32 bits so that four times a
  // count cannot overflow it.
  for (std::uint32_t i = 0; i < length; ++i) bytes[static_cast<std::uint16_t>(offset + i)] = value;
  return bytes;
}

std::vector<std::uint8_t> Bytes(const Segment& block) {
  return std::vector<std::uint8_t>(block.data(), block.data() + platform::kSegmentBytes);
}

struct RunCase {
  const char* name;
  std::uint16_t offset;
  // In units of the function under test: four bytes for ClearDwords, two for FillWords.
  std::uint16_t count;
};

class ClearDwordsTest : public MachineTest, public ::testing::WithParamInterface<RunCase> {};

// Exactly 4 x count bytes from the offset become 0: none for count 0, a
// whole image for 16,000, the first two rows for 160.
TEST_P(ClearDwordsTest, ZeroesExactlyTheWords) {
  const RunCase c = GetParam();
  Segment block;
  testing::FillWholeBlock(block, 61);
  // Makes each byte odd and so not 0; otherwise a byte that was 0 before could hide a missed or
  // stray clear. The counter needs 32 bits, as a 16-bit one would never reach 65,536.
  for (std::uint32_t i = 0; i < platform::kSegmentBytes; ++i) block[static_cast<std::uint16_t>(i)] |= 1;
  const auto expected = WithRun(block, c.offset, 4 * std::uint32_t{c.count}, 0);
  ClearDwords({block, c.offset}, c.count);
  EXPECT_EQ(Bytes(block), expected);
}

// 16,380 x 4 = 65,520 leaves the last 16 bytes. From 0xFFF8, 16 bytes are 8 at the end and 8 at
// the start.
INSTANTIATE_TEST_SUITE_P(Counts, ClearDwordsTest,
                         ::testing::Values(RunCase{"Nothing", 0, 0}, RunCase{"FirstTwoRows", 0, 160},
                                           RunCase{"GlowBuffer", 0, 12000}, RunCase{"WholeImage", 0, 16000},
                                           RunCase{"AllButTheLastSixteen", 0, 16380},
                                           RunCase{"WrapsToTheStart", 0xFFF8, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

class FillWordsTest : public MachineTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(FillWordsTest, FillsTwoBytesPerWord) {
  const RunCase c = GetParam();
  Segment block;
  testing::FillWholeBlock(block, 62);
  const auto expected = WithRun(block, c.offset, 2 * std::uint32_t{c.count}, 129);
  FillWords({block, c.offset}, c.count, 129);
  EXPECT_EQ(Bytes(block), expected);
}

// From 0xFFFF the first word is itself split, one byte at the end and one at 0; the six bytes end
// at offset 4. The odd offset covers bytes 333 to 346.
INSTANTIATE_TEST_SUITE_P(Counts, FillWordsTest,
                         ::testing::Values(RunCase{"Nothing", 0, 0}, RunCase{"WholeImage", 0, 32000},
                                           RunCase{"OddOffset", 333, 7}, RunCase{"WrapsToTheStart", 0xFFFF, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MachineTest, CopyDwordsCopiesAWholeImageBetweenBuffers) {
  platform::ChunkyBuffer from, to;
  testing::FillPatternImage(from, 63);
  // The part behind the image is filled too, so that a copy running past 64,000 bytes is seen.
  testing::FillWholeBlock(to, 64);
  auto expected = Bytes(to);
  std::copy(from.data(), from.data() + platform::kChunkyBytes, expected.begin());
  CopyDwords(from, to, 16000);
  EXPECT_EQ(Bytes(to), expected);
}

TEST_F(MachineTest, CopyDwordsWrapsBothOffsets) {
  Segment from, to;
  testing::FillWholeBlock(from, 65);
  auto expected = Bytes(to);
  // The two offsets wrap at different points of the 40 bytes: the destination after 16, the source
  // after 32.
  for (std::uint32_t i = 0; i < 40; ++i) {
    expected[static_cast<std::uint16_t>(0xFFF0 + i)] = from[static_cast<std::uint16_t>(0xFFE0 + i)];
  }
  CopyDwords({from, 0xFFE0}, {to, 0xFFF0}, 10);
  EXPECT_EQ(Bytes(to), expected);
}

struct OverlapCase {
  const char* name;
  std::uint16_t source;
  std::uint16_t destination;
  std::uint16_t count;
  std::vector<std::uint8_t> result;  // bytes 0 to 13 afterwards
};

class CopyDwordsOverlapTest : public MachineTest, public ::testing::WithParamInterface<OverlapCase> {};

// The copy ascends a 32-bit word at a time, each read before it is written:
// two bytes up repeats pairs of the source, two bytes down is a plain move.
TEST_P(CopyDwordsOverlapTest, AscendsWordByWord) {
  const OverlapCase& c = GetParam();
  Segment block;
  // Bytes 10 to 23, so each value tells where it came from.
  for (std::uint16_t i = 0; i < 14; ++i) block[i] = static_cast<std::uint8_t>(10 + i);
  CopyDwords({block, c.source}, {block, c.destination}, c.count);
  EXPECT_EQ(std::vector<std::uint8_t>(block.data(), block.data() + 14), c.result);
}

// Two bytes up, the first step puts 10 to 13 at offsets 2 to 5. The second reads offsets 4 to 7,
// now 12, 13, 16, 17, and the third 16, 17, 20, 21. Two bytes down, the reads stay ahead of the
// writes, and the last two bytes keep 22 and 23.
INSTANTIATE_TEST_SUITE_P(
    Overlaps, CopyDwordsOverlapTest,
    ::testing::Values(OverlapCase{"TwoBytesUp", 0, 2, 3, {10, 11, 10, 11, 12, 13, 12, 13, 16, 17, 16, 17, 20, 21}},
                      OverlapCase{"TwoBytesDown", 2, 0, 3, {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 22, 23}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MachineTest, CopyDwordsCopiesAPaletteAndNoFurther) {
  const Palette source = testing::PatternPalette(66);
  Palette target{};
  // 192 x 4 = 768 bytes, the whole palette.
  CopyDwords(source, target, 192);
  EXPECT_EQ(target, source);
  // A count past the shorter block stops at its end.
  std::array<std::uint8_t, 800> wide{};
  wide.fill(9);
  // 800 bytes are asked for and the target has room for them, but the source ends at 768: the last
  // 32 keep their 9.
  CopyDwords(source, wide, 200);
  for (std::size_t i = 0; i < wide.size(); ++i) ASSERT_EQ(wide[i], i < 768 ? source[i] : 9) << i;
}

}  // namespace
}  // namespace prism::display
