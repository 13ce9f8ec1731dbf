// Packed rows: the byte encodings PackRow writes and what DecodeRow reads
// back, including the reads it must never make.

#include <gtest/gtest.h>

#include <vector>

#include "player/command_code.h"
#include "player/packed_row.h"
#include "player/song_header.h"
#include "player/song_memory.h"
#include "player_fixture.h"

namespace prism::player {
namespace {

class PackedRowTest : public testing::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    StartEmptyPattern();
  }
  // A fresh pattern block and row buffer: each case of a table starts here,
  // on the one machine (and temporary folder) of the test.
  static void StartEmptyPattern() {
    ResetPatternModel();
    PatternBlock.Take();
    Song.PlayedChannelCount = 0;
    RowBuffer.fill(RowCell{});
  }
  std::vector<std::uint8_t> Stored() const {
    return {PatternBlock.bytes().begin(), PatternBlock.bytes().end()};
  }
};

struct CellCase {
  const char* name;
  std::uint8_t channel;
  RowCell cell;
  std::vector<std::uint8_t> bytes;
};

TEST_F(PackedRowTest, EachCellFormPacksToItsBytesAndDecodesBack) {
  const std::vector<CellCase> cases = {
      {"empty row", 0, RowCell{}, {0x00}},
      {"note and instrument", 0, {0x40, 0x00, kNoCommand, 0, kNoVolume}, {0x20, 0x40, 0x00, 0x00}},
      {"instrument alone", 3, {kNoNote, 0x05, kNoCommand, 0, kNoVolume}, {0x23, 0xFF, 0x05, 0x00}},
      {"command with parameter", 1, {kNoNote, kNoInstrument, kVolumeSlide, 0x0F, kNoVolume}, {0x41, 0x8A, 0x0F, 0x00}},
      {"zero parameter is not stored", 2, {kNoNote, kNoInstrument, kVibrato, 0, kNoVolume}, {0x42, 0x04, 0x00}},
      {"parameter without command", 4, {kNoNote, kNoInstrument, kNoCommand, 0x33, kNoVolume}, {0x44, 0xFF, 0x33, 0x00}},
      {"volume alone", 5, {kNoNote, kNoInstrument, kNoCommand, 0, 0x00}, {0x85, 0x00, 0x00}},
      {"every part on channel 31",
       31,
       {0x5B, 0x7F, kSetEnvelopePosition, 0xFF, 0x40},
       {0xFF, 0x5B, 0x7F, 0xA6, 0xFF, 0x40, 0x00}},
      {"note off", 6, {kNoteOff, kNoInstrument, kNoCommand, 0, kNoVolume}, {0x26, 0xFE, 0xFF, 0x00}},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartEmptyPattern();
    RowBuffer[c.channel] = c.cell;
    ASSERT_TRUE(PackRow());
    EXPECT_EQ(Stored(), c.bytes);
    EXPECT_EQ(Song.PatternBytes, c.bytes.size());
    EXPECT_TRUE(RowBuffer[c.channel].IsEmpty()) << "PackRow empties the RowBuffer";
    EXPECT_EQ(Song.PlayedChannelCount, c.cell.IsEmpty() ? 0 : c.channel + 1);

    PatternTable[0] = 0;
    Song.PlayedChannelCount = kMaxChannels;
    DecodeRow(0, 0);
    EXPECT_EQ(RowBuffer[c.channel], c.cell);
  }
}

TEST_F(PackedRowTest, CellsOfARowLieInChannelOrder) {
  RowBuffer[7] = {0x31, 0x02, kNoCommand, 0, kNoVolume};
  RowBuffer[0] = {kNoNote, kNoInstrument, kNoCommand, 0, 0x20};
  ASSERT_TRUE(PackRow());
  EXPECT_EQ(Stored(), (std::vector<std::uint8_t>{0x80, 0x20, 0x27, 0x31, 0x02, 0x00}));
  EXPECT_EQ(Song.PlayedChannelCount, 8);
}

TEST_F(PackedRowTest, SixtyFourEmptyRowsAreSixtyFourZeroBytesAndDecodeEmpty) {
  PatternTable[3] = 0;
  Song.OrderList[0] = 3;
  for (int row = 0; row < 64; ++row) ASSERT_TRUE(PackRow());
  EXPECT_EQ(Stored(), std::vector<std::uint8_t>(64, 0));
  EXPECT_EQ(Song.PatternBytes, 64u);
  Song.PlayedChannelCount = kMaxChannels;
  for (std::uint16_t row = 0; row < 64; ++row) {
    RowBuffer.fill({0x10, 0x10, 0x10, 0x10, 0x10});
    DecodeRow(0, row);
    for (const RowCell& cell : RowBuffer) EXPECT_TRUE(cell.IsEmpty()) << "row " << row;
  }
}

TEST_F(PackedRowTest, DecodeSkipsEarlierRowsOfEveryShape) {
  // Row 0 holds every cell form, so the skip must step over each of them.
  RowBuffer[0] = {0x40, 0x00, kVolumeSlide, 0x0F, 0x20};
  RowBuffer[1] = {kNoNote, kNoInstrument, kVibrato, 0, kNoVolume};
  RowBuffer[2] = {kNoNote, kNoInstrument, kNoCommand, 0x77, kNoVolume};
  ASSERT_TRUE(PackRow());
  ASSERT_TRUE(PackRow());
  RowBuffer[5] = {0x62, 0x03, kTremolo, 0x44, 0x10};
  ASSERT_TRUE(PackRow());
  PatternTable[0] = 0;
  DecodeRow(0, 2);
  EXPECT_EQ(RowBuffer[5], (RowCell{0x62, 0x03, kTremolo, 0x44, 0x10}));
  EXPECT_TRUE(RowBuffer[0].IsEmpty());
  DecodeRow(0, 1);
  for (const RowCell& cell : RowBuffer) EXPECT_TRUE(cell.IsEmpty());
}

TEST_F(PackedRowTest, ChannelsAtOrAbovePlayedChannelCountAreSkipped) {
  // A row with cells on channels 1 and 9 while only 4 channels are played:
  // the cell of channel 9 never exists in a loader's rows, but is passed
  // over if met.
  const std::vector<std::uint8_t> row = {0xE9, 0x40, 0x01, 0x88, 0x10, 0x30, 0x21, 0x41, 0x02, 0x00};
  ASSERT_TRUE(PatternBlock.Append(row));
  PatternTable[0] = 0;
  Song.PlayedChannelCount = 4;
  RowBuffer[9] = {0x11, 0x11, 0x11, 0x11, 0x11};
  DecodeRow(0, 0);
  EXPECT_EQ(RowBuffer[1], (RowCell{0x41, 0x02, kNoCommand, 0, kNoVolume}));
  EXPECT_EQ(RowBuffer[9], (RowCell{0x11, 0x11, 0x11, 0x11, 0x11})) << "cells past the played ones are not touched";
}

struct EmptyCase {
  const char* name;
  std::uint16_t order;
  std::uint16_t row;
  std::uint8_t pattern_in_list;
};

TEST_F(PackedRowTest, RowsThatDoNotExistDecodeAsEmptyCells) {
  RowBuffer[0] = {0x40, 0x00, kNoCommand, 0, kNoVolume};
  for (int row = 0; row < 64; ++row) {
    RowBuffer[0] = {0x40, 0x00, kNoCommand, 0, kNoVolume};
    ASSERT_TRUE(PackRow());
  }
  PatternTable[1] = 0;
  PatternLastRow[1] = 15;  // a pattern of 16 rows whose data holds 64
  const std::vector<EmptyCase> cases = {
      {"pattern without data", 0, 0, 7},
      {"row past the pattern's last row", 0, 16, 1},
      {"order position past the list", 256, 0, 1},
      {"last order position, pattern without data", 255, 0, 200},
  };
  for (const EmptyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Song.OrderList.fill(1);
    Song.OrderList[c.order & 0xFF] = c.pattern_in_list;
    RowBuffer[0] = {1, 1, 1, 1, 1};
    DecodeRow(c.order, c.row);
    EXPECT_TRUE(RowBuffer[0].IsEmpty());
  }
  Song.OrderList[0] = 1;
  DecodeRow(0, 15);
  EXPECT_EQ(RowBuffer[0].note, 0x40) << "the last row of the short pattern is there";
}

TEST_F(PackedRowTest, DecodeNeverReadsPastTheBlock) {
  // A block that ends inside a cell and before the rows asked for.
  const std::vector<std::uint8_t> cut = {0x00, 0xE0, 0x40};
  ASSERT_TRUE(PatternBlock.Append(cut));
  PatternTable[0] = 0;
  Song.PlayedChannelCount = 1;
  DecodeRow(0, 1);
  EXPECT_TRUE(RowBuffer[0].IsEmpty());
  DecodeRow(0, 40);
  EXPECT_TRUE(RowBuffer[0].IsEmpty());
}

// A cell that tells its pattern and row apart, and whose length changes
// from row to row: a decode that starts a row at the wrong byte shows.
RowCell CellOf(int pattern, int row) {
  const auto tag = static_cast<std::uint8_t>(16 * pattern + row);
  switch (row % 3) {
    case 0: return {tag, 0x01, kNoCommand, 0, kNoVolume};
    case 1: return {tag, 0x02, kVolumeSlide, tag, 0x20};
    default: return {kNoNote, kNoInstrument, kVibrato, tag, kNoVolume};
  }
}

void PackPattern(int pattern, int rows) {
  for (int row = 0; row < rows; ++row) {
    RowBuffer[row % 4] = CellOf(pattern, row);
    ASSERT_TRUE(PackRow());
  }
}

TEST_F(PackedRowTest, RowsAskedForInAnyOrderDecodeAsFromThePatternStart) {
  PatternTable[0] = 0;
  PackPattern(0, 8);
  PatternTable[1] = PatternBlock.size();
  PackPattern(1, 8);
  Song.OrderList[0] = 0;
  Song.OrderList[1] = 1;
  Song.PlayedChannelCount = 4;
  // Straight through, into the next pattern, a jump back into the first, a
  // row asked for twice, and a pattern break forward.
  const std::vector<std::pair<int, int>> asked = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {0, 4},
                                                  {0, 5}, {0, 2}, {0, 3}, {0, 3}, {0, 7}, {1, 5}, {1, 6}};
  for (const auto& [order, row] : asked) {
    DecodeRow(static_cast<std::uint16_t>(order), static_cast<std::uint16_t>(row));
    for (int channel = 0; channel < 4; ++channel) {
      const RowCell expected = channel == row % 4 ? CellOf(order, row) : RowCell{};
      EXPECT_EQ(RowBuffer[channel], expected) << "order " << order << " row " << row << " channel " << channel;
    }
  }
}

TEST_F(PackedRowTest, ANewSongAtTheSamePlaceIsDecodedFromItsOwnRows) {
  // The first song's row 0 is short, the second's long: the row after the
  // one decoded last starts elsewhere in the second.
  PatternTable[0] = 0;
  Song.OrderList[0] = 0;
  RowBuffer[0] = {kNoNote, kNoInstrument, kNoCommand, 0, 0x10};
  ASSERT_TRUE(PackRow());
  RowBuffer[1] = {0x30, 0x01, kNoCommand, 0, kNoVolume};
  ASSERT_TRUE(PackRow());
  Song.PlayedChannelCount = 2;
  DecodeRow(0, 0);

  StartEmptyPattern();
  PatternTable[0] = 0;
  RowBuffer[0] = {0x40, 0x02, kVolumeSlide, 0x0F, 0x20};
  ASSERT_TRUE(PackRow());
  RowBuffer[1] = {0x31, 0x03, kNoCommand, 0, kNoVolume};
  ASSERT_TRUE(PackRow());
  Song.PlayedChannelCount = 2;
  DecodeRow(0, 1);
  EXPECT_EQ(RowBuffer[1], (RowCell{0x31, 0x03, kNoCommand, 0, kNoVolume}));
  EXPECT_TRUE(RowBuffer[0].IsEmpty());
}

TEST_F(PackedRowTest, PackRowRefusesToPassTheSongDataLimit) {
  SetSongDataLimit(3);
  ASSERT_TRUE(PackRow());
  ASSERT_TRUE(PackRow());
  RowBuffer[0] = {0x40, 0x00, kNoCommand, 0, kNoVolume};
  EXPECT_FALSE(PackRow()) << "a 5-byte row does not fit in the last byte";
  EXPECT_EQ(Song.PatternBytes, 2u);
  EXPECT_TRUE(RowBuffer[0].IsEmpty());
  EXPECT_TRUE(PackRow()) << "an empty row still fits";
}

}  // namespace
}  // namespace prism::player
