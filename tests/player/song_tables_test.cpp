// The pitch tables of the song model and the byte layouts of its records.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "player/fine_tune_table.h"
#include "player/instrument_records.h"
#include "player/song_header.h"
#include "player/song_memory.h"
#include "player_fixture.h"

namespace prism::player {
namespace {

// Entry 0 lies a whole semitone down, 8,363 x 2^(-1/12) = 7,893.6, rounded to 7,894. Entry 255
// stops one step short of a semitone up: 8,363 x 2^(127/1536) = 8,856.3.
TEST(FineTuneTableTest, HandCheckedEntries) {
  EXPECT_EQ(FineTuneTable[0], 7894);
  EXPECT_EQ(FineTuneTable[128], 8363);
  EXPECT_EQ(FineTuneTable[255], 8856);
  // Half a semitone down (64 steps): 8,363 x 2^(-1/24) = 8,124.8.
  EXPECT_EQ(FineTuneTable[64], 8125);
}

TEST(FineTuneTableTest, WholeTableMatchesItsFormula) {
  for (int i = 0; i < 256; ++i) {
    // 1,536 is 12 semitones of 128 steps, so index 128 has exponent 0 and gives 8,363 itself. The
    // expected value is rounded to the nearest integer; a table that truncated would miss entry 0.
    const double exact = 8363.0 * std::exp2((i - 128) / 1536.0);
    EXPECT_EQ(FineTuneTable[static_cast<std::size_t>(i)], static_cast<std::uint16_t>(std::lround(exact))) << i;
  }
}

TEST(PeriodScaleTest, DividesTheScaledC2SpeedIntoTheDividend) {
  struct Case {
    std::uint16_t c2_speed;
    std::uint32_t scale;
  };
  // The dividend is 8,363 x 4,096 = 34,254,848, so a sample at 8,363 gets the round scale 4,096. A
  // speed of 0 gives the same result as 1 instead of dividing by zero. The quotient is cut, not
  // rounded: 34,254,848 / 65,535 = 522.69 gives 522.
  const std::vector<Case> cases = {
      {8363, 4096}, {0, 34'254'848}, {1, 34'254'848}, {16726, 2048}, {65535, 522}, {4181, 8192},
  };
  for (const Case& c : cases) EXPECT_EQ(PeriodScale(c.c2_speed), c.scale) << c.c2_speed;
}

// The multi-byte values have a different number in each byte, so a swapped byte order or a field
// shifted by one shows up in the raw bytes. The low byte comes first.
TEST(SampleRecordTest, FieldsLieAtTheirDocumentedOffsets) {
  std::array<std::uint8_t, kSampleRecordBytes> bytes{};
  const SampleRecordRef sample{std::span<std::uint8_t, kSampleRecordBytes>(bytes)};
  sample.SetCardAddress(0x11223344);
  sample.SetPlayEnd(0x55667788);
  sample.SetLength(0x0A0B0C0D);
  sample.SetLoopStart(0x01020304);
  sample.SetDefaultVolume(0x40);
  // This setter also has to fill the scale at offsets 46 to 49: the test never sets it directly,
  // yet expects 4,096 there, stored as 00 10 00 00.
  sample.SetC2Speed(8363);
  sample.SetLoopKind(kPingPongLoop);
  sample.SetSampleWidth(kSixteenBit);
  sample.SetSampleMuted(1);
  sample.SetDefaultPan(0x80);
  sample.SetRelativeNote(0xFB);
  const std::vector<std::pair<std::size_t, std::uint8_t>> expected = {
      {23, 0x44}, {24, 0x33}, {25, 0x22}, {26, 0x11},  // CardAddress
      {27, 0x88}, {30, 0x55},                          // PlayEnd
      {31, 0x0D}, {34, 0x0A},                          // length
      {35, 0x04}, {38, 0x01},                          // loop start
      {43, 0x40},                                      // default volume
      {44, 0xAB}, {45, 0x20},                          // C2 speed 8,363 = 20ABh
      {46, 0x00}, {47, 0x10}, {48, 0x00}, {49, 0x00},  // PeriodScale 4,096
      {50, 2},    {51, 1},    {52, 1},    {53, 0x80}, {54, 0xFB},
  };
  for (const auto& [offset, value] : expected) EXPECT_EQ(bytes[offset], value) << "offset " << offset;
  // The array starts zeroed, so a nonzero byte here means that a setter wrote past its own field,
  // for example beyond the loop start at 35 to 38.
  for (std::size_t reserved = 39; reserved < 43; ++reserved) EXPECT_EQ(bytes[reserved], 0) << reserved;
  EXPECT_EQ(sample.PeriodScale(), 4096u);
  EXPECT_EQ(sample.GuardBytes(), 2u);
}

class InstrumentStoreTest : public testing::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    ResetInstrumentTable();
    InstrumentBlock.Take();
  }
  // The offset is taken before the append, while the block's size is still the place where the new
  // record will begin. The record's instrument number is the count before it is raised.
  void Add(std::vector<std::uint8_t> record) {
    InstrumentTable[Song.InstrumentCount++] = InstrumentBlock.size();
    ASSERT_TRUE(InstrumentBlock.Append(record));
  }
};

// The records take 31, 31 + 55 = 86 and 31 + 136 + 3 x 55 = 332 bytes, so they start at 0, 31 and
// 117. An instrument without samples still takes up its 31 bytes, and a lookup that skipped them
// would misplace the next ones.
TEST_F(InstrumentStoreTest, SamplesAreFoundBehindTheirInstrumentRecord) {
  Song.InstrumentCount = 0;
  std::vector<std::uint8_t> empty(kInstrumentRecordBytes, 0);
  std::vector<std::uint8_t> single(kInstrumentRecordBytes + kSampleRecordBytes, 0);
  single[instrument_field::kSampleCount] = 1;
  single[kInstrumentRecordBytes + sample_field::kDefaultVolume] = 33;
  std::vector<std::uint8_t> xm(kInstrumentRecordBytes + kInstrumentExtensionBytes + 3 * kSampleRecordBytes, 0);
  xm[instrument_field::kKind] = kXmInstrument;
  xm[instrument_field::kSampleCount] = 3;
  xm[kInstrumentRecordBytes + extension_field::kVolumeFadeOut] = 0x77;
  for (int s = 0; s < 3; ++s) {
    // In an XM instrument the samples follow the extension, not the record itself. The volumes 50,
    // 51 and 52 tell the three apart, so a wrong stride or a forgotten extension reads another
    // value.
    xm[kInstrumentRecordBytes + kInstrumentExtensionBytes + kSampleRecordBytes * s + sample_field::kDefaultVolume] =
        static_cast<std::uint8_t>(50 + s);
  }
  Add(empty);
  Add(single);
  Add(xm);

  EXPECT_EQ(InstrumentSampleCount(0), 0);
  EXPECT_FALSE(SampleRecordAt(0, 0));
  EXPECT_EQ(InstrumentSampleCount(1), 1);
  ASSERT_TRUE(SampleRecordAt(1, 0));
  EXPECT_EQ(SampleRecordAt(1, 0)->DefaultVolume(), 33);
  // Sample numbers count from 0, so a number equal to the sample count is already refused.
  EXPECT_FALSE(SampleRecordAt(1, 1));
  EXPECT_EQ(InstrumentSampleCount(2), 3);
  for (std::uint16_t s = 0; s < 3; ++s) {
    ASSERT_TRUE(SampleRecordAt(2, s));
    EXPECT_EQ(SampleRecordAt(2, s)->DefaultVolume(), 50 + s);
    // 31 + 136 + 55 s bytes behind the instrument's record.
    EXPECT_EQ(SampleRecordAt(2, s)->bytes().data() - InstrumentRecordAt(2)->data(),
              static_cast<std::ptrdiff_t>(31 + 136 + 55 * s));
  }
  ASSERT_TRUE(InstrumentExtensionAt(2));
  EXPECT_EQ((*InstrumentExtensionAt(2))[extension_field::kVolumeFadeOut], 0x77);
  EXPECT_FALSE(InstrumentExtensionAt(1));
  EXPECT_FALSE(SampleRecordAt(2, 3));
  EXPECT_FALSE(InstrumentRecordAt(3)) << "instrument numbers at InstrumentCount or more are refused";
}

TEST_F(InstrumentStoreTest, ARecordThatTheBlockDoesNotHoldIsRefused) {
  // Claims 16 samples but the block ends after 2: nothing of it is handed out.
  std::vector<std::uint8_t> xm(kInstrumentRecordBytes + kInstrumentExtensionBytes + 2 * kSampleRecordBytes, 0);
  xm[instrument_field::kKind] = kXmInstrument;
  // Sixteen samples would need 31 + 136 + 16 x 55 = 1,047 bytes, but the block holds 277. The
  // sample count then reads as 0 although the byte in the record says 16, so a loop over the
  // samples does nothing.
  xm[instrument_field::kSampleCount] = 16;
  Add(xm);
  EXPECT_FALSE(InstrumentRecordAt(0));
  EXPECT_FALSE(SampleRecordAt(0, 0));
  EXPECT_EQ(InstrumentSampleCount(0), 0);
}

}  // namespace
}  // namespace prism::player
