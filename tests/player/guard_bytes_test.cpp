// The bytes behind each sample in card memory after a load.

#include <gtest/gtest.h>

#include <vector>

#include "platform/gf1.h"
#include "platform/machine.h"
#include "player/card_access.h"
#include "player/guard_bytes.h"
#include "player/instrument_records.h"
#include "player/song_header.h"
#include "player/song_memory.h"
#include "player_fixture.h"

namespace prism::player {
namespace {

// Offsets are counted from the sample's first byte. The number of sources is also the number of
// guard bytes expected: one for 8-bit data, two for a 16-bit point.
struct GuardCase {
  const char* name;
  std::uint8_t width;
  std::uint8_t loop_kind;
  std::uint32_t loop_start;
  std::uint32_t play_end;
  std::vector<std::uint32_t> sources;  // sample bytes the guard bytes copy
};

class GuardBytesTest : public testing::PlayerTest {
 protected:
  // The base class sets up first, then the instrument table, block and count are emptied, so
  // WriteGuardBytes meets just the samples that the test adds.
  void SetUp() override {
    PlayerTest::SetUp();
    ResetInstrumentTable();
    InstrumentBlock.Take();
    Song.InstrumentCount = 0;
  }
  SampleRecordRef AddSample(std::uint32_t address, std::uint8_t width, std::uint8_t loop_kind,
                            std::uint32_t loop_start, std::uint32_t play_end) {
    std::vector<std::uint8_t> record(kInstrumentRecordBytes + kSampleRecordBytes, 0);
    record[instrument_field::kSampleCount] = 1;
    // Taken before Append, which puts the record at this old end of the block. The count rises
    // together with the table entry, so the new instrument is found at InstrumentCount - 1.
    const std::uint32_t at = InstrumentBlock.size();
    InstrumentTable[Song.InstrumentCount++] = at;
    EXPECT_TRUE(InstrumentBlock.Append(record));
    const SampleRecordRef sample = *SampleRecordAt(static_cast<std::uint16_t>(Song.InstrumentCount - 1), 0);
    sample.SetCardAddress(address);
    sample.SetSampleWidth(width);
    sample.SetLoopKind(loop_kind);
    sample.SetLoopStart(loop_start);
    sample.SetPlayEnd(play_end);
    sample.SetLength(play_end);
    return sample;
  }
  static std::uint8_t Byte(std::uint32_t address) { return platform::TheMachine().Card()->Dram()[address]; }
};

TEST_F(GuardBytesTest, GuardBytesCopyTheLoopStartOrTheLastPoint) {
  const std::vector<GuardCase> cases = {
      {"8-bit loop 100..200", kEightBit, kForwardLoop, 100, 200, {100}},
      {"8-bit without loop", kEightBit, kNoLoop, 100, 200, {199}},
      {"8-bit ping-pong repeats its loop start", kEightBit, kPingPongLoop, 40, 200, {40}},
      {"XM loop bits 3 count as looping", kEightBit, 3, 40, 200, {40}},
      {"16-bit kept as 8-bit", kSixteenBitAsEight, kForwardLoop, 10, 200, {10}},
      {"16-bit forward loop", kSixteenBit, kForwardLoop, 10, 200, {10, 11}},
      {"16-bit without loop", kSixteenBit, kNoLoop, 10, 200, {198, 199}},
      {"16-bit ping-pong repeats its last point", kSixteenBit, kPingPongLoop, 10, 200, {198, 199}},
      {"one-byte sample", kEightBit, kNoLoop, 0, 1, {0}},
  };
  std::uint32_t address = 0x1000;
  std::vector<std::pair<std::uint32_t, const GuardCase*>> placed;
  for (const GuardCase& c : cases) {
    AddSample(address, c.width, c.loop_kind, c.loop_start, c.play_end);
    // Fills two bytes past the play end as well, so a guard that was not written shows. In the
    // first case, at 0x1000, source byte 100 holds (1300 + 16) & 0xFF = 36, while byte 200 holds
    // 56 until the guard replaces it.
    for (std::uint32_t i = 0; i < c.play_end + 2; ++i) {
      PokeCard(address + i, static_cast<std::uint8_t>((i * 13 + address / 256) & 0xFF));
    }
    placed.emplace_back(address, &c);
    address += 0x400;
  }
  WriteGuardBytes();
  for (const auto& [start, c] : placed) {
    SCOPED_TRACE(c->name);
    for (std::size_t g = 0; g < c->sources.size(); ++g) {
      EXPECT_EQ(Byte(start + c->play_end + g), static_cast<std::uint8_t>((c->sources[g] * 13 + start / 256) & 0xFF));
    }
    if (c->sources.size() == 1) {
      const std::uint32_t after = c->play_end + 1;
      EXPECT_EQ(Byte(start + after), static_cast<std::uint8_t>((after * 13 + start / 256) & 0xFF))
          << "8-bit data has one guard byte";
    }
  }
}

TEST_F(GuardBytesTest, SamplesWithoutAPlaceOrWithoutDataGetNoGuard) {
  AddSample(kNoCardPlace, kEightBit, kNoLoop, 0, 100);
  AddSample(0x2000, kEightBit, kNoLoop, 0, 0);
  // A play end of 1 is less than one two-byte point, so there is nothing whole to copy. Its guard
  // would go to 0x3001 and 0x3002.
  AddSample(0x3000, kSixteenBit, kNoLoop, 0, 1);
  PokeCard(0x2000, 0x44);
  // This is the byte just before the empty sample. Taking a last point at play end - 1 would read
  // this 0x55 and put it over the 0x44.
  PokeCard(0x1FFF, 0x55);
  PokeCard(0x3001, 0x66);
  PokeCard(0x3002, 0x77);
  WriteGuardBytes();
  EXPECT_EQ(Byte(0x2000), 0x44);
  EXPECT_EQ(Byte(0x3001), 0x66);
  EXPECT_EQ(Byte(0x3002), 0x77);
  EXPECT_EQ(Byte(0xFFFFF), 0x00) << "nothing written at the wrapped-around no-place address";
}

}  // namespace
}  // namespace prism::player
