// XM sample data: delta decoding of bytes and words with the running
// value carried from piece to piece, and the narrowing to high bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "player/xm_sample_data.h"
#include "xm_builder.h"

namespace prism::player {
namespace {

TEST(XmSampleData, EightBitDeltas) {
  // Sums are taken modulo 256: 1, 2, 3, then 3 + 255 = 258, which leaves 2.
  std::vector<std::uint8_t> data = {1, 1, 1, 0xFF};
  std::uint8_t previous = 0;
  DecodeDelta8(data, previous);
  EXPECT_EQ(data, (std::vector<std::uint8_t>{1, 2, 3, 2}));
  EXPECT_EQ(previous, 2);
  // Wraps at 256.
  data = {0x80, 0x80, 0x7F};
  // The first call left 2 here; without the reset the first byte would come out as 82h.
  previous = 0;
  DecodeDelta8(data, previous);
  EXPECT_EQ(data, (std::vector<std::uint8_t>{0x80, 0x00, 0x7F}));
}

TEST(XmSampleData, SixteenBitDeltasAreLittleEndianWords) {
  // Words 0001h, FFFFh (-1), 8000h, 0002h: 1, 0, 8000h, 8002h.
  std::vector<std::uint8_t> data = {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0x02, 0x00, 0x77};
  std::uint16_t previous = 0;
  // The ninth byte, 77h, has no partner to form a word, so it stays as it is and leaves the
  // running value alone.
  DecodeDelta16(data, previous);
  EXPECT_EQ(data, (std::vector<std::uint8_t>{0x01, 0x00, 0x00, 0x00, 0x00, 0x80, 0x02, 0x80, 0x77}));
  EXPECT_EQ(previous, 0x8002);
}

TEST(XmSampleData, TheRunningValueCarriesAcrossPieces) {
  std::vector<std::uint8_t> plain;
  for (int i = 0; i < 70'000; ++i) plain.push_back(static_cast<std::uint8_t>((i * 7) ^ (i >> 8)));
  std::vector<std::uint8_t> coded = testing::DeltaEncode8(plain);
  std::uint8_t previous8 = 0;
  // The second piece starts from what the first left in previous8. plain[65535] is 6, so
  // restarting at 0 would leave each of the last 4,464 bytes 6 too low, modulo 256.
  DecodeDelta8(std::span<std::uint8_t>(coded).first(65'536), previous8);
  DecodeDelta8(std::span<std::uint8_t>(coded).subspan(65'536), previous8);
  EXPECT_EQ(coded, plain);

  coded = testing::DeltaEncode16(plain);
  std::uint16_t previous16 = 0;
  // 65,536 is even, so the split falls between two words and not inside one.
  DecodeDelta16(std::span<std::uint8_t>(coded).first(65'536), previous16);
  DecodeDelta16(std::span<std::uint8_t>(coded).subspan(65'536), previous16);
  EXPECT_EQ(coded, plain);
}

TEST(XmSampleData, PiecesOfAnyLengthDecodeAsOneWhole) {
  // Lengths around the sixteen-byte blocks; words take twice as many bytes.
  const std::vector<std::size_t> pieces = {1, 15, 16, 17, 31, 32, 33, 2, 48, 7, 64, 100};
  std::vector<std::uint8_t> plain;
  // The pieces add up to 366, so the words use up all 732 bytes while the bytes are only half done
  // after the loop.
  for (int i = 0; i < 2 * 366; ++i) plain.push_back(static_cast<std::uint8_t>((i * 151) ^ (i >> 3)));
  std::vector<std::uint8_t> coded8 = testing::DeltaEncode8(plain);
  std::vector<std::uint8_t> coded16 = testing::DeltaEncode16(plain);
  std::uint8_t previous8 = 0;
  std::uint16_t previous16 = 0;
  std::size_t at8 = 0, at16 = 0;
  for (const std::size_t length : pieces) {
    SCOPED_TRACE(length);
    DecodeDelta8(std::span<std::uint8_t>(coded8).subspan(at8, length), previous8);
    at8 += length;
    // Checked after each piece, so a wrong carry shows at the length that caused it.
    EXPECT_EQ(previous8, plain[at8 - 1]);
    DecodeDelta16(std::span<std::uint8_t>(coded16).subspan(at16, 2 * length), previous16);
    at16 += 2 * length;
    EXPECT_EQ(previous16, plain[at16 - 2] | (plain[at16 - 1] << 8));
  }
  // The other 366 bytes go in as one piece, because coded8 is compared whole.
  DecodeDelta8(std::span<std::uint8_t>(coded8).subspan(at8), previous8);
  EXPECT_EQ(coded8, plain);
  EXPECT_EQ(coded16, plain);
}

TEST(XmSampleData, NarrowingKeepsTheHighByteOfEachWord) {
  std::vector<std::uint8_t> data = {0x11, 0xA1, 0x22, 0xB2, 0x33, 0xC3, 0x44, 0xD4};
  // The 6 counts bytes, not words: three high bytes move to the front, and everything from index 3
  // on keeps its old value.
  NarrowToHighBytes(data, 6);
  EXPECT_EQ(data, (std::vector<std::uint8_t>{0xA1, 0xB2, 0xC3, 0xB2, 0x33, 0xC3, 0x44, 0xD4}));
  // Never past the data, whatever count is asked.
  std::vector<std::uint8_t> short_data = {0x01, 0x02, 0x03};
  // Three bytes hold one whole word, so only 02h moves.
  NarrowToHighBytes(short_data, 100);
  EXPECT_EQ(short_data, (std::vector<std::uint8_t>{0x02, 0x02, 0x03}));
}

}  // namespace
}  // namespace prism::player
