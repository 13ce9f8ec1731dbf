// MOD files built in code, loaded and checked field by field: the song
// fields, the signatures, the samples in card memory, the patterns; the
// edge cases of lengths, loops and fine-tunes; and files cut short.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "mod_builder.h"
#include "platform/gf1.h"
#include "platform/machine.h"
#include "player/card_settings.h"
#include "player/command_code.h"
#include "player/instrument_records.h"
#include "player/load_module.h"
#include "player/module_file.h"
#include "player/packed_row.h"
#include "player/player.h"
#include "player/song_header.h"
#include "player/song_memory.h"
#include "player_fixture.h"

namespace prism::player {
namespace {

using testing::ModFile;
using testing::ModPattern;
using testing::ModSample;

// Without length_words the header length follows from the data. Passing it lets the header name a
// length that the data does not have.
ModSample Sample(std::string name, std::vector<std::uint8_t> data, std::optional<std::uint16_t> length_words = {}) {
  ModSample sample;
  sample.name = std::move(name);
  sample.data = std::move(data);
  sample.length_words = length_words;
  return sample;
}

class ModLoaderTest : public testing::PlayerTest {
 protected:
  void TearDown() override {
    // The option is set outside the song, so it is put back here, or the tests that run later
    // would convert effect F differently.
    SetModSpeedOnly(0);
    PlayerTest::TearDown();
  }
  std::uint8_t Load(const ModFile& mod) { return LoadBytes(mod.Build()); }
  std::uint8_t LoadBytes(const std::vector<std::uint8_t>& bytes, std::uint32_t offset = 0) {
    WriteFile("song.mod", bytes);
    // The offset is where the module starts inside the file. The last argument is 0 here; the DMA
    // test calls LoadModule itself to pass 1.
    return LoadModule("song.mod", offset, 0);
  }
  std::array<RowCell, kMaxChannels> Row(std::uint8_t pattern, std::uint16_t row) {
    // DecodeRow takes a position in the order list, not a pattern number. The wanted pattern is
    // therefore put into order 0 for the call and the list is restored afterwards, so that later
    // checks of the orders see what the loader stored. The row is returned by value and outlives
    // the next decode.
    const std::array<std::uint8_t, kMaxOrders> orders = Song.OrderList;
    Song.OrderList[0] = pattern;
    DecodeRow(0, row);
    Song.OrderList = orders;
    return RowBuffer;
  }
  static std::vector<std::uint8_t> Dram(std::uint32_t address, std::size_t length) {
    const auto dram = platform::TheMachine().Card()->Dram();
    // Copies the range out of the card's memory, so the result can be compared with a vector
    // directly.
    return {dram.begin() + address, dram.begin() + address + static_cast<std::ptrdiff_t>(length)};
  }
  static std::vector<std::uint8_t> Ramp(std::size_t length, std::uint8_t start = 0) {
    std::vector<std::uint8_t> bytes;
    // Byte i is (start + i) modulo 256. Different starts let a test tell which sample's data it
    // found on the card.
    for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(start + i));
    return bytes;
  }
  // A 4-channel MOD with one pattern and the given samples.
  static ModFile WithSamples(std::vector<ModSample> samples) {
    ModFile mod;
    // No pattern is given, and the orders are all 0, so Build adds one empty pattern of 1024 bytes
    // on its own.
    mod.samples = std::move(samples);
    return mod;
  }
};

TEST_F(ModLoaderTest, ASmallModuleLoadsFieldByField) {
  // Load calls Build on this object, which fills end_of_samples even though the object is const;
  // the size check below relies on that.
  const ModFile mod = testing::SmallMod();
  ASSERT_EQ(Load(mod), kLoaded);

  EXPECT_EQ(Song.ModuleType, kModModule);
  EXPECT_EQ(std::string(Song.SongTitle.data()), "Small mod song");
  // The title has 14 characters, so the rest of the field must be zero, with nothing left from an
  // earlier song.
  for (std::size_t i = 14; i < Song.SongTitle.size(); ++i) EXPECT_EQ(Song.SongTitle[i], '\0') << i;
  EXPECT_EQ(Song.StoredChannelCount, 4);
  EXPECT_EQ(Song.PlayedChannelCount, 4);
  EXPECT_EQ(Song.SongLength, 2);
  EXPECT_EQ(Song.RestartOrder, 1);
  EXPECT_EQ(Song.OrderList[0], 0);
  EXPECT_EQ(Song.OrderList[1], 1);
  EXPECT_EQ(Song.PatternCount, 2);
  // The count covers the 31 headers of the format, although this module describes three samples.
  EXPECT_EQ(Song.InstrumentCount, 31);
  EXPECT_EQ(Song.InitialGlobalVolume, 64);
  EXPECT_EQ(Song.InitialSpeed, 6);
  EXPECT_EQ(Song.InitialTempo, 125);
  EXPECT_EQ(Song.PanningEnabled, 1);
  EXPECT_EQ(Song.FastVolumeSlides, 0);
  EXPECT_EQ(Song.LinearFrequencies, 0);
  EXPECT_EQ(Song.PortamentoKeepsSample, 0);
  EXPECT_EQ(Song.S3mTempoRule, 0);
  EXPECT_EQ(Song.OffsetPastEndStops, 0);
  EXPECT_EQ(Song.MinPeriod, 4u);
  EXPECT_EQ(Song.MaxPeriod, 27'392u);
  // Packed sizes: 148 bytes for two patterns that take 2048 in the file, since most of their cells
  // are empty.
  EXPECT_EQ(Song.PatternBytes, 76u + 72u);
  // An instrument takes 31 bytes and a sample record 55 more. Slots without a sample have no
  // second part, so this is 961 + 110 = 1071.
  EXPECT_EQ(Song.InstrumentBytes, 31u * 31 + 2u * 55);
  // ramp: 200 bytes and its guard; tone: 64 and its guard, from 201.
  EXPECT_EQ(Song.BankUsage, (std::array<std::uint32_t, 4>{266, 0, 0, 0}));
  // Checked against the builder's own count and then against the sum of the parts, 3496 bytes, so
  // an error in the builder would not hide one in the loader.
  EXPECT_EQ(Song.ModuleSize, mod.end_of_samples);
  EXPECT_EQ(Song.ModuleSize, 1084u + 2 * 1024 + 300 + 64);
  const std::array<std::uint8_t, 8> sides = {0, 2, 2, 0, 0, 2, 2, 0};
  // The side pattern is expected on the unused channels as well as on the four that are played.
  for (std::size_t c = 0; c < kMaxChannels; ++c) EXPECT_EQ(ChannelSide[c], sides[c % 8]) << c;
  for (std::size_t p = 0; p < kMaxPatterns; ++p) EXPECT_EQ(PatternLastRow[p], 63);

  const auto ramp = InstrumentRecordAt(0);
  ASSERT_TRUE(ramp);
  // The record is the 31-byte instrument part followed directly by one 55-byte sample record.
  // Within the first part, byte 29 holds the kind and byte 30 the number of samples.
  EXPECT_EQ(ramp->size(), 31u + 55u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ramp->data())), "ramp");
  for (std::size_t i = 4; i < 29; ++i) EXPECT_EQ((*ramp)[i], 0) << i;
  EXPECT_EQ((*ramp)[29], kSingleSampleInstrument);
  EXPECT_EQ((*ramp)[30], 1);
  const auto sample = SampleRecordAt(0, 0);
  ASSERT_TRUE(sample);
  for (std::size_t i = 0; i < 23; ++i) EXPECT_EQ(sample->bytes()[i], 0) << "no sample name in MOD";
  EXPECT_EQ(sample->CardAddress(), 0u);
  // The header's length is kept at 300 although playing ends at the loop end, (50 + 50) * 2 = 200.
  // The 100 bytes after the loop are not placed on the card, which is why the next sample starts
  // at 201.
  EXPECT_EQ(sample->Length(), 300u);
  EXPECT_EQ(sample->LoopStart(), 100u);
  EXPECT_EQ(sample->PlayEnd(), 200u);
  EXPECT_EQ(sample->DefaultVolume(), 48);
  // Fine-tune 0Fh is -1 as a signed nibble, so the rate is a little below the 8363 of an untuned
  // sample.
  EXPECT_EQ(sample->C2Speed(), 8'303);
  // Integer division: 4125 here, against exactly 4096 for 8363.
  EXPECT_EQ(sample->PeriodScale(), 34'254'848u / 8'303);
  EXPECT_EQ(sample->LoopKind(), kForwardLoop);
  EXPECT_EQ(sample->SampleWidth(), kEightBit);
  EXPECT_EQ(sample->SampleMuted(), 0);
  EXPECT_EQ(sample->DefaultPan(), 128);
  EXPECT_EQ(sample->RelativeNote(), 0);

  // The empty slot keeps its name and has no sample; the slots that the
  // file left blank too.
  const auto empty = InstrumentRecordAt(1);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), 31u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(empty->data())), "empty slot");
  EXPECT_EQ((*empty)[30], 0);
  EXPECT_FALSE(SampleRecordAt(1, 0));
  // Records lie one after the other, so instrument 2 starts after 86 bytes for the ramp and 31 for
  // the empty slot: 117.
  EXPECT_EQ(InstrumentTable[2], 31u + 55u + 31u);
  for (std::uint16_t i = 3; i < 31; ++i) EXPECT_EQ(InstrumentSampleCount(i), 0) << i;

  const auto tone = SampleRecordAt(2, 0);
  ASSERT_TRUE(tone);
  EXPECT_EQ(tone->CardAddress(), 201u);
  EXPECT_EQ(tone->Length(), 64u);
  EXPECT_EQ(tone->PlayEnd(), 64u);
  EXPECT_EQ(tone->LoopKind(), kNoLoop);
  EXPECT_EQ(tone->C2Speed(), 8'363);
  EXPECT_EQ(tone->PeriodScale(), 4'096u);

  // Signed data as it stands, then the guard byte: the loop start's byte
  // for the looped sample, the last byte for the other.
  std::vector<std::uint8_t> expected = Ramp(200);
  expected.push_back(100);
  EXPECT_EQ(Dram(0, 201), expected);
  expected = mod.samples[2].data;
  expected.push_back(mod.samples[2].data.back());
  EXPECT_EQ(Dram(201, 65), expected);

  auto row = Row(0, 0);
  // Period 428 becomes note 40h and instrument 1 becomes 0. The cell on channel 3 turns its C
  // effect into a volume and keeps no command.
  EXPECT_EQ(row[0], (RowCell{0x40, 0, kSetSpeed, 4, kNoVolume}));
  EXPECT_EQ(row[3], (RowCell{0x30, 2, kNoCommand, 0, 0x20}));
  EXPECT_TRUE(row[1].IsEmpty());
  EXPECT_EQ(Row(0, 2)[1], (RowCell{kNoNote, kNoInstrument, kVolumeSlide, 0x0F, kNoVolume}));
  EXPECT_EQ(Row(1, 0)[2], (RowCell{0x50, 0, kSetPan, 255, kNoVolume}));
  // The break parameter 10h is two decimal digits, so it names row 10, not 16.
  EXPECT_EQ(Row(1, 63)[0], (RowCell{kNoNote, kNoInstrument, kPatternBreak, 10, kNoVolume}));
  for (std::uint16_t r = 3; r < 64; ++r) {
    for (const RowCell& cell : Row(0, r)) EXPECT_TRUE(cell.IsEmpty()) << r;
  }
}

TEST_F(ModLoaderTest, SignaturesGiveTheChannelCount) {
  struct Case {
    const char* signature;
    std::uint16_t channels;
  };
  // One-digit and two-digit counts are both covered, up to the limit of 32, and a leading zero as
  // in 01CH is accepted.
  const Case cases[] = {{"M.K.", 4}, {"M!K!", 4}, {"FLT4", 4}, {"OCTA", 8}, {"6CHN", 6},
                        {"1CHN", 1}, {"9CHN", 9}, {"16CH", 16}, {"32CH", 32}, {"01CH", 1}};
  for (const Case& c : cases) {
    ModFile mod;
    mod.signature = c.signature;
    mod.channels = c.channels;
    ModPattern pattern(c.channels);
    // The note sits in the last channel, so a wrong channel count would read it from another row
    // or column.
    pattern.Set(5, static_cast<std::uint16_t>(c.channels - 1), 428, 1);
    mod.patterns = {pattern};
    mod.samples = {Sample("s", Ramp(16))};
    ASSERT_EQ(Load(mod), kLoaded) << c.signature;
    EXPECT_EQ(Song.StoredChannelCount, c.channels) << c.signature;
    EXPECT_EQ(Song.PlayedChannelCount, c.channels) << c.signature;
    EXPECT_EQ(Row(0, 5)[c.channels - 1].note, 0x40) << c.signature;
    // The sample data lies after patterns of this many channels.
    EXPECT_EQ(Dram(SampleRecordAt(0, 0)->CardAddress(), 16), Ramp(16)) << c.signature;
  }
}

TEST_F(ModLoaderTest, SignaturesOutsideOneTo32DigitChannelsAreNoModule) {
  // Zero channels, counts above 32, a letter in either digit place, and names close to a known
  // signature. They must fail rather than fall back to four channels.
  for (const char* signature : {"0CHN", "00CH", "33CH", "99CH", "xCHN", "1xCH", "x1CH", "M.K!", "FLT8", "CHN4"}) {
    ModFile mod;
    mod.signature = signature;
    mod.samples = {Sample("s", Ramp(16))};
    EXPECT_EQ(Load(mod), kUnknownFormat) << signature;
    EXPECT_EQ(Song.ModuleSize, 0u);
  }
}

TEST_F(ModLoaderTest, AModSignatureWinsOverScrm) {
  ModFile mod = testing::SmallMod();
  std::vector<std::uint8_t> bytes = mod.Build();
  // Offset 44 is where an S3M file has its signature. In a MOD the same four bytes are the first
  // sample's fine-tune, volume and loop start (20 + 24 onwards), so they change that sample, and
  // the test looks at the module type alone.
  bytes[44] = 'S';
  bytes[45] = 'C';
  bytes[46] = 'R';
  bytes[47] = 'M';
  ASSERT_EQ(LoadBytes(bytes), kLoaded);
  EXPECT_EQ(Song.ModuleType, kModModule);
}

TEST_F(ModLoaderTest, RestartAndSongLengthBytes) {
  struct Case {
    std::uint8_t song_length;
    std::uint8_t restart;
    std::uint16_t expected_length;
    std::uint16_t expected_restart;
  };
  // The length is brought into 1..128 first, and a restart at or past it becomes 0: with length
  // 10, restart 9 stays and 10 does not. Restart 77h (119) is kept for length 128. 7Fh gives 0
  // even there, as the last case shows, although 127 is below 128.
  const Case cases[] = {
      {10, 0x7F, 10, 0}, {10, 0x05, 10, 5}, {10, 0x77, 10, 0}, {10, 0x78, 10, 0}, {10, 0xFF, 10, 0},
      {10, 9, 10, 9},    {10, 10, 10, 0},   {0, 0, 1, 0},      {128, 0x77, 128, 0x77}, {129, 5, 128, 5},
      {255, 0x7F, 128, 0},
  };
  for (const Case& c : cases) {
    ModFile mod = testing::SmallMod();
    mod.song_length = c.song_length;
    mod.restart = c.restart;
    ASSERT_EQ(Load(mod), kLoaded);
    EXPECT_EQ(Song.SongLength, c.expected_length) << int{c.song_length} << " " << int{c.restart};
    EXPECT_EQ(Song.RestartOrder, c.expected_restart) << int{c.song_length} << " " << int{c.restart};
  }
}

TEST_F(ModLoaderTest, PatternCountComesFromTheWholeOrderTable) {
  ModFile mod;
  mod.song_length = 3;
  mod.orders[0] = 0;
  mod.orders[1] = 1;
  mod.orders[2] = 2;
  // Lies far past the song length of 3, yet it makes the file hold ten patterns. Counting just the
  // played orders would give three, and the sample data would be looked for 7 * 1024 bytes too
  // early.
  mod.orders[100] = 9;
  ModPattern last(4);
  last.Set(7, 2, 214, 1);
  mod.patterns.assign(9, ModPattern(4));
  mod.patterns.push_back(last);
  // Starts at 3 so that its bytes cannot be mistaken for the zeros of an empty pattern.
  mod.samples = {Sample("s", Ramp(40, 3))};
  ASSERT_EQ(Load(mod), kLoaded);
  EXPECT_EQ(Song.PatternCount, 10);
  EXPECT_EQ(Song.SongLength, 3);
  EXPECT_EQ(Song.OrderList[100], 9);
  // The samples are expected after ten patterns, and the tenth is stored
  // (it is read in the second group of seven).
  EXPECT_EQ(Dram(0, 40), Ramp(40, 3));
  EXPECT_EQ(Row(9, 7)[2].note, 0x50);
  EXPECT_NE(PatternTable[9], kNoPatternData);
  EXPECT_EQ(PatternTable[10], kNoPatternData);
  EXPECT_EQ(Song.ModuleSize, 1084u + 10 * 1024 + 40);
}

TEST_F(ModLoaderTest, OrdersPastTheTableAreClearedEvenAfterALongerSong) {
  // Stale values are planted first; without them the zeros below could simply be left from before
  // the load.
  Song.OrderList.fill(7);
  ASSERT_EQ(Load(testing::SmallMod()), kLoaded);
  for (std::size_t i = 2; i < kMaxOrders; ++i) EXPECT_EQ(Song.OrderList[i], 0) << i;
}

TEST_F(ModLoaderTest, LengthWordsOfTwoOrLessHaveNoSampleAndTheirDataIsNotRead) {
  // Word 2 names 4 bytes, which the tracker wrote; the loader does not read
  // them, so the next sample starts 4 bytes early, as the original did.
  ModSample two = Sample("two", {0x11, 0x22, 0x33, 0x44});
  // 6 bytes give a length word of 3, the smallest that still makes a sample.
  ModSample three = Sample("three", Ramp(6, 0x50));
  // Has a length word of 1 but no data in the file, so skipping it does not shift the samples any
  // further.
  ModSample one = Sample("one", {}, 1);
  ModSample after = Sample("after", Ramp(8, 0x70));
  ModFile mod = WithSamples({two, three, one, after});
  ASSERT_EQ(Load(mod), kLoaded);
  EXPECT_EQ(InstrumentSampleCount(0), 0);
  EXPECT_EQ(InstrumentRecordAt(0)->size(), 31u);
  ASSERT_TRUE(SampleRecordAt(1, 0));
  EXPECT_EQ(SampleRecordAt(1, 0)->Length(), 6u);
  // Sample 1 reads its 6 bytes from where sample 0's data begins: the four unread ones, then the
  // first two of its own.
  const std::vector<std::uint8_t> shifted = {0x11, 0x22, 0x33, 0x44, 0x50, 0x51};
  EXPECT_EQ(Dram(0, 6), shifted);
  EXPECT_EQ(InstrumentSampleCount(2), 0);
  // Sample 3 begins where sample 1's last 4 bytes are.
  const std::vector<std::uint8_t> next = {0x52, 0x53, 0x54, 0x55, 0x70, 0x71, 0x72, 0x73};
  EXPECT_EQ(Dram(SampleRecordAt(3, 0)->CardAddress(), 8), next);
  // The size follows the position reached by reading, so the 4 bytes that were not read are
  // missing from it.
  EXPECT_EQ(Song.ModuleSize, mod.end_of_samples - 4);
  EXPECT_EQ(Song.InstrumentBytes, 31u * 31 + 2u * 55);
}

TEST_F(ModLoaderTest, LoopLengthsOfOneAndTwoWordsAndLoopsPastTheData) {
  struct Case {
    std::uint16_t loop_start_words;
    std::uint16_t loop_length_words;
    std::uint8_t loop_kind;
    std::uint32_t loop_start;
    std::uint32_t play_end;
  };
  // Words become bytes: start 10 and length 20 give 20..60. Start 10 and length 45 would end at
  // 110 and is cut to 100, while length 40 ends exactly there. A length of 1 means no loop and 2
  // is the shortest loop. The loop start is stored even when the loop is dropped.
  const Case cases[] = {
      {0, 0, kNoLoop, 0, 100},        {0, 1, kNoLoop, 0, 100},          {0, 2, kForwardLoop, 0, 4},
      {10, 20, kForwardLoop, 20, 60}, {10, 45, kForwardLoop, 20, 100},  {10, 40, kForwardLoop, 20, 100},
      // A loop that starts at the end of the data or past it cannot play.
      {50, 10, kNoLoop, 100, 100},    {60, 10, kNoLoop, 120, 100},      {0xFFFF, 0xFFFF, kNoLoop, 131'070, 100},
  };
  for (const Case& c : cases) {
    ModSample sample = Sample("s", Ramp(100));
    sample.loop_start_words = c.loop_start_words;
    sample.loop_length_words = c.loop_length_words;
    ASSERT_EQ(Load(WithSamples({sample})), kLoaded);
    const auto record = SampleRecordAt(0, 0);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->LoopKind(), c.loop_kind) << c.loop_start_words << " " << c.loop_length_words;
    EXPECT_EQ(record->LoopStart(), c.loop_start) << c.loop_start_words << " " << c.loop_length_words;
    EXPECT_EQ(record->PlayEnd(), c.play_end) << c.loop_start_words << " " << c.loop_length_words;
    EXPECT_EQ(record->Length(), 100u);
    // Card memory is used up to the play end plus one guard byte: the loop 0..4 takes 5 bytes, not
    // 101.
    EXPECT_EQ(Song.BankUsage[0], c.play_end + 1);
  }
}

TEST_F(ModLoaderTest, FineTuneNibblesAndVolumes) {
  struct Case {
    std::uint8_t fine_tune;
    std::uint16_t c2_speed;
  };
  // The nibble is signed: 7 is the highest tuning, 8 is -8 and the lowest. F1h and 01h agree
  // because the high nibble is ignored.
  const Case cases[] = {{0x00, 8'363}, {0x07, 8'797}, {0x08, 7'894}, {0x0F, 8'303}, {0xF1, 8'424}, {0x01, 8'424}};
  for (const Case& c : cases) {
    ModSample sample = Sample("s", Ramp(10));
    sample.fine_tune = c.fine_tune;
    ASSERT_EQ(Load(WithSamples({sample})), kLoaded);
    EXPECT_EQ(SampleRecordAt(0, 0)->C2Speed(), c.c2_speed) << int{c.fine_tune};
    EXPECT_EQ(SampleRecordAt(0, 0)->PeriodScale(), 34'254'848u / c.c2_speed);
  }
  // Volumes above 64 are cut to 64, with 65 as the first value past the limit.
  for (const auto& [volume, kept] : {std::pair{0, 0}, std::pair{64, 64}, std::pair{65, 64}, std::pair{255, 64}}) {
    ModSample sample = Sample("s", Ramp(10));
    sample.volume = static_cast<std::uint8_t>(volume);
    ASSERT_EQ(Load(WithSamples({sample})), kLoaded);
    EXPECT_EQ(SampleRecordAt(0, 0)->DefaultVolume(), kept) << volume;
  }
}

TEST_F(ModLoaderTest, ASampleOf64KOrMoreKeeps65534BytesAndTheFileMovesOnByItsWholeLength) {
  // Byte lengths of 65,534, 65,536 and 131,070: the largest that is kept whole, the first that is
  // cut, and the largest a length word can name.
  for (const std::uint16_t words : {std::uint16_t{0x7FFF}, std::uint16_t{0x8000}, std::uint16_t{0xFFFF}}) {
    ModSample big = Sample("big", Ramp(std::uint32_t{words} * 2));
    big.loop_start_words = 0x7000;
    big.loop_length_words = 0x2000;
    ModSample after = Sample("after", Ramp(10, 0x40));
    const ModFile mod = WithSamples({big, after});
    ASSERT_EQ(Load(mod), kLoaded) << words;
    const auto record = SampleRecordAt(0, 0);
    const std::uint32_t kept = std::min<std::uint32_t>(std::uint32_t{words} * 2, 65'534);
    EXPECT_EQ(record->Length(), kept) << words;
    // The loop (E000h..12000h) is cut at the data's end, not wrapped.
    EXPECT_EQ(record->LoopKind(), kForwardLoop);
    EXPECT_EQ(record->LoopStart(), 0xE000u);
    EXPECT_EQ(record->PlayEnd(), kept);
    const std::vector<std::uint8_t> ramp = Ramp(kept);
    // The last four kept bytes are compared, which shows that the data reaches the card up to the
    // cut. This sample is the first one, so its card offsets equal its data offsets.
    EXPECT_EQ(Dram(kept - 4, 4), std::vector<std::uint8_t>(ramp.end() - 4, ramp.end()));
    // The next sample's data is found after the whole of the big one.
    EXPECT_EQ(Dram(SampleRecordAt(1, 0)->CardAddress(), 10), Ramp(10, 0x40)) << words;
    EXPECT_EQ(Song.ModuleSize, mod.end_of_samples) << words;
  }
}

TEST_F(ModLoaderTest, SpeedOnlyOptionTurnsF20IntoSetSpeed) {
  ModFile mod;
  ModPattern pattern(4);
  // 20h is the lowest parameter read as a tempo and 1Fh the highest read as a speed, so the two
  // rows sit on both sides of the border.
  pattern.Set(0, 0, 0, 0, 0xF, 0x20);
  pattern.Set(1, 0, 0, 0, 0xF, 0x1F);
  mod.patterns = {pattern};
  ASSERT_EQ(Load(mod), kLoaded);
  EXPECT_EQ(Row(0, 0)[0].command, kSetTempo);
  EXPECT_EQ(Row(0, 1)[0].command, kSetSpeed);
  SetModSpeedOnly(1);
  // The file is loaded again after the option is set, and the same bytes now give a speed of 20h.
  ASSERT_EQ(Load(mod), kLoaded);
  EXPECT_EQ(Row(0, 0)[0].command, kSetSpeed);
  EXPECT_EQ(Row(0, 0)[0].parameter, 0x20);
}

TEST_F(ModLoaderTest, ThirtyTwoChannelsOverMoreThanOneGroupOfSeven) {
  ModFile mod;
  mod.signature = "32CH";
  mod.channels = 32;
  mod.song_length = 15;
  // Fifteen patterns make two full groups of seven and one more. At 64 * 32 * 4 = 8192 bytes each,
  // a full group is 57,344 bytes of the file.
  for (std::uint8_t p = 0; p < 15; ++p) {
    mod.orders[p] = p;
    ModPattern pattern(32);
    // Row, channel, instrument and parameter depend on the pattern number, so a pattern stored
    // under the wrong number is noticed. Pattern 0 also shows that effect 1 keeps its command with
    // parameter 0.
    pattern.Set(p, p % 32, 428, static_cast<std::uint8_t>(p + 1), 0x1, p);
    // The very last cell, at byte 8188 of the pattern, shows that the whole pattern was read.
    pattern.Set(63, 31, 856, 1);
    mod.patterns.push_back(pattern);
  }
  mod.samples = {Sample("s", Ramp(32))};
  ASSERT_EQ(Load(mod), kLoaded);
  EXPECT_EQ(Song.PlayedChannelCount, 32);
  for (std::uint8_t p = 0; p < 15; ++p) {
    EXPECT_EQ(Row(p, p)[p % 32], (RowCell{0x40, p, kPortamentoUp, p, kNoVolume})) << int{p};
    EXPECT_EQ(Row(p, 63)[31].note, 0x30) << int{p};
  }
  EXPECT_EQ(Dram(0, 32), Ramp(32));
}

TEST_F(ModLoaderTest, ModuleSizeIsTheSameAtAStartOffset) {
  const ModFile mod = testing::SmallMod();
  // Filler before and after the module. The size must be counted from the module's start and end
  // with its last sample, so neither the 1000 bytes in front nor the 500 behind may appear in it.
  std::vector<std::uint8_t> bytes(1'000, 0xAA);
  const std::vector<std::uint8_t> module = mod.Build();
  bytes.insert(bytes.end(), module.begin(), module.end());
  bytes.resize(bytes.size() + 500, 0x55);
  ASSERT_EQ(LoadBytes(bytes, 1'000), kLoaded);
  EXPECT_EQ(Song.ModuleSize, mod.end_of_samples);
  std::vector<std::uint8_t> expected = Ramp(200);
  expected.push_back(100);
  EXPECT_EQ(Dram(0, 201), expected);
}

TEST_F(ModLoaderTest, FilesCutShortGiveTwo) {
  const ModFile mod = testing::SmallMod();
  const std::vector<std::uint8_t> whole = mod.Build();
  // Inside the patterns (no sample data can be found), inside each sample,
  // and one byte short of the end.
  for (const std::size_t size : {std::size_t{1'084}, std::size_t{2'000}, std::size_t{1'084 + 2'048 + 10},
                                 std::size_t{1'084 + 2'048 + 300 + 3}, whole.size() - 1}) {
    std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(LoadBytes(cut), kReadFailed) << size;
    // A failed load must leave no size and hold neither block, even when the patterns had been
    // read in full before the samples ran out.
    EXPECT_EQ(Song.ModuleSize, 0u);
    EXPECT_FALSE(PatternBlock.held());
    EXPECT_FALSE(InstrumentBlock.held());
  }
  // Cut inside the part of a long sample that is not kept.
  ModSample big = Sample("big", Ramp(80'000));
  const std::vector<std::uint8_t> long_file = WithSamples({big}).Build();
  EXPECT_EQ(LoadBytes(std::vector<std::uint8_t>(long_file.begin(), long_file.end() - 100)), kReadFailed);
}

TEST_F(ModLoaderTest, SamplesWithoutDataAndPatternsPastTheFileGiveTwo) {
  // Sample headers all empty: nothing is read until the patterns, which
  // are not there.
  ModFile mod;
  // Makes Build write four empty patterns; the resize then drops them and leaves the bare header.
  mod.orders[0] = 3;
  std::vector<std::uint8_t> bytes = mod.Build();
  bytes.resize(1'084);
  EXPECT_EQ(LoadBytes(bytes), kReadFailed);
}

TEST_F(ModLoaderTest, PatternsPastTheMemoryLimitGiveThree) {
  ModFile mod;
  mod.song_length = 4;
  for (std::uint8_t p = 0; p < 4; ++p) {
    mod.orders[p] = p;
    ModPattern pattern(4);
    for (std::uint16_t r = 0; r < 64; ++r) pattern.Set(r, r % 4, 428, 1, 0x1, 1);
    mod.patterns.push_back(pattern);
  }
  // 31 * 31 bytes are what the instrument records take without samples, which leaves 300 for four
  // patterns with a used cell in each of their 64 rows.
  SetSongDataLimit(31 * 31 + 300);
  EXPECT_EQ(Load(mod), kOutOfMemory);
  EXPECT_EQ(Song.ModuleSize, 0u);
  EXPECT_FALSE(PatternBlock.held());
}

TEST_F(ModLoaderTest, DmaUploadPlacesSamplesOnMultiplesOf32) {
  SetCardDma(1);
  ModFile mod = WithSamples({Sample("a", Ramp(34)), Sample("b", Ramp(6, 9)), Sample("c", Ramp(100, 7))});
  WriteFile("song.mod", mod.Build());
  ASSERT_EQ(LoadModule("song.mod", 0, 1), kLoaded);
  // Each sample takes its data and a guard byte, then the next multiple of 32 follows: 34 + 1 = 35
  // goes up to 64, and 64 + 6 + 1 = 71 goes up to 96.
  const std::vector<std::uint32_t> addresses = {0, 64, 96};
  for (std::uint16_t i = 0; i < 3; ++i) {
    const auto sample = SampleRecordAt(i, 0);
    EXPECT_EQ(sample->CardAddress(), addresses[i]) << i;
    std::vector<std::uint8_t> expected = mod.samples[i].data;
    // These samples have no loop, so the guard repeats the last data byte and the play end is the
    // data length.
    expected.push_back(expected.back());
    EXPECT_EQ(Dram(sample->CardAddress(), sample->PlayEnd() + 1), expected) << i;
  }
}

}  // namespace
}  // namespace prism::player
