// Where samples go in the card's memory, sequentially (MOD, S3M) and by
// bank (XM).

#include <gtest/gtest.h>

#include <vector>

#include "player/instrument_records.h"
#include "player/sample_placement.h"
#include "player/song_header.h"

namespace prism::player {
namespace {

// Runs tables of placement cases: each case loads the shared Song.BankUsage counters, builds a
// fresh Record, calls one placement function and compares the card address, the counters and the
// record's fields with the expected ones. The counters are global and carry over between calls, so
// a case sets them before placing. The last test lets them accumulate within each upload mode, to
// check the start alignment over a run of samples. Record owns the raw bytes, and ref() gives the
// view through which results are written and read.
class Record {
 public:
  // Length is set equal to the play end, so a test can check that both shrink together when a
  // 16-bit sample is kept as 8-bit.
  Record(std::uint32_t play_end, std::uint8_t width = kEightBit) {
    ref().SetPlayEnd(play_end);
    ref().SetLength(play_end);
    ref().SetSampleWidth(width);
  }
  // The view points into bytes_, so it must not outlive this Record. Calling ref() again after a
  // placement reads back what the placement wrote.
  SampleRecordRef ref() { return SampleRecordRef(std::span<std::uint8_t, kSampleRecordBytes>(bytes_)); }

 private:
  std::array<std::uint8_t, kSampleRecordBytes> bytes_{};
};

using Banks = std::array<std::uint32_t, 4>;

struct SequentialCase {
  const char* name;
  Banks before;
  std::uint32_t play_end;
  bool dma;
  bool placed;
  // A flat card address, bank times 262,144 plus the offset in the bank: bank 3 at 262,000 is
  // 786,432 + 262,000 = 1,048,432.
  std::uint32_t address;
  Banks after;
};

// The usage grows by the play end plus one, and with DMA the sum goes up to a multiple of 32: 200
// gives 201 by port and 224 by DMA. What passes 262,144 carries into the next bank, so 262,000 +
// 1,001 fills bank 0 and leaves 857 in bank 1.
TEST(PlaceSampleSequentialTest, SamplesLieEndToEndWithTheirGuardByte) {
  const std::vector<SequentialCase> cases = {
      {"first sample", {0, 0, 0, 0}, 200, false, true, 0, {201, 0, 0, 0}},
      {"port upload adds one byte, no rounding", {201, 0, 0, 0}, 100, false, true, 201, {302, 0, 0, 0}},
      {"DMA rounds the next start to 32", {0, 0, 0, 0}, 200, true, true, 0, {224, 0, 0, 0}},
      {"runs across a bank boundary", {262'000, 0, 0, 0}, 1'000, false, true, 262'000, {262'144, 857, 0, 0}},
      {"fills the card exactly", {262'144, 262'144, 262'144, 262'000}, 143, false, true, 1'048'432,
       {262'144, 262'144, 262'144, 262'144}},
      {"fills the card exactly with DMA rounding", {262'144, 262'144, 262'144, 262'016}, 100, true, true, 1'048'448,
       {262'144, 262'144, 262'144, 262'144}},
      {"one byte past 1 MB gets no place", {262'144, 262'144, 262'144, 262'000}, 144, false, false, kNoCardPlace,
       {262'144, 262'144, 262'144, 262'000}},
      {"a 64 KB sample on a nearly full card", {262'144, 262'144, 262'144, 200'000}, 65'535, false, false,
       kNoCardPlace, {262'144, 262'144, 262'144, 200'000}},
  };
  for (const SequentialCase& c : cases) {
    SCOPED_TRACE(c.name);
    Song.BankUsage = c.before;
    Record record(c.play_end);
    EXPECT_EQ(PlaceSampleSequential(record.ref(), c.dma), c.placed);
    EXPECT_EQ(record.ref().CardAddress(), c.address);
    // A refused sample must leave the counters untouched: play end 144 needs 145 bytes, and bank 3
    // has 144 left.
    EXPECT_EQ(Song.BankUsage, c.after);
    EXPECT_EQ(record.ref().HasCardPlace(), c.placed);
  }
}

struct BankCase {
  const char* name;
  Banks before;
  std::uint32_t play_end;
  std::uint8_t width;
  bool dma;
  bool placed;
  std::uint32_t address;
  Banks after;
  std::uint8_t width_after;
  // Expected for Length as well as PlayEnd.
  std::uint32_t play_end_after;
};

// These samples take two extra bytes, so 1,000 uses 1,002. In the DMA case the address comes from
// the counter before rounding: 262,144 + 10 = 262,154 is no multiple of 32, yet bank 1 ends at
// 1,024, and bank 0 goes up to 262,016 although the sample is not in it.
TEST(PlaceSampleInBankTest, SixteenBitDataStaysInOneBankAndEightBitRunsOnlyIntoAnEmptyOne) {
  const std::vector<BankCase> cases = {
      {"16-bit in the first bank with room", {0, 0, 0, 0}, 1'000, kSixteenBit, false, true, 0, {1'002, 0, 0, 0},
       kSixteenBit, 1'000},
      {"16-bit that bank 0 cannot hold goes to bank 1", {262'000, 0, 0, 0}, 1'000, kSixteenBit, false, true,
       262'144, {262'000, 1'002, 0, 0}, kSixteenBit, 1'000},
      {"8-bit runs on into the empty bank 1", {262'000, 0, 0, 0}, 1'000, kEightBit, false, true, 262'000,
       {262'144, 858, 0, 0}, kEightBit, 1'000},
      {"8-bit does not run into a used bank", {262'000, 10, 0, 0}, 1'000, kEightBit, false, true, 262'154,
       {262'000, 1'012, 0, 0}, kEightBit, 1'000},
      {"counters round to 32 with DMA, each on its own", {262'000, 10, 0, 0}, 1'000, kEightBit, true, true,
       262'154, {262'016, 1'024, 0, 0}, kEightBit, 1'000},
      {"the 300,000-byte 16-bit sample is kept as 8-bit", {0, 0, 0, 0}, 300'000, kSixteenBit, false, true, 0,
       {150'002, 0, 0, 0}, kSixteenBitAsEight, 150'000},
      {"an 8-bit sample that no bank takes has no place",
       {262'144, 262'144, 262'144, 262'000},
       1'000,
       kEightBit,
       false,
       false,
       kNoCardPlace,
       {262'144, 262'144, 262'144, 262'000},
       kEightBit,
       1'000},
      {"an 8-bit sample longer than two banks has no place", {0, 0, 0, 0}, 600'000, kEightBit, false, false,
       kNoCardPlace, {0, 0, 0, 0}, kEightBit, 600'000},
  };
  for (const BankCase& c : cases) {
    SCOPED_TRACE(c.name);
    Song.BankUsage = c.before;
    Record record(c.play_end, c.width);
    record.ref().SetLoopStart(c.play_end / 2);
    EXPECT_EQ(PlaceSampleInBank(record.ref(), c.dma), c.placed);
    EXPECT_EQ(record.ref().CardAddress(), c.address);
    EXPECT_EQ(Song.BankUsage, c.after);
    EXPECT_EQ(record.ref().SampleWidth(), c.width_after);
    EXPECT_EQ(record.ref().PlayEnd(), c.play_end_after);
    EXPECT_EQ(record.ref().Length(), c.play_end_after);
    // The loop start halves along with the data: for 300,000 it goes in as 150,000 and comes out
    // as 75,000, a quarter of the original play end.
    EXPECT_EQ(record.ref().LoopStart(), c.play_end_after == c.play_end ? c.play_end / 2 : c.play_end / 4);
  }
}

TEST(PlaceSampleInBankTest, EveryStartIsEvenWithPortUploadAndAMultipleOf32WithDma) {
  for (const bool dma : {false, true}) {
    // Reset once per mode and not per sample, because each start has to follow from the lengths
    // placed before it.
    Song.BankUsage = {0, 0, 0, 0};
    // Odd lengths are what could push the next start off an even address, and 262,100 is more than
    // bank 0 has left by then.
    for (std::uint32_t play_end : {7u, 100u, 33u, 1u, 4'095u, 262'100u, 12u}) {
      Record record(play_end);
      ASSERT_TRUE(PlaceSampleInBank(record.ref(), dma));
      EXPECT_EQ(record.ref().CardAddress() % (dma ? 32 : 2), 0u) << play_end;
    }
  }
}

}  // namespace
}  // namespace prism::player
