// S3M files built in code, loaded and checked field by field: the header,
// the channels, orders and pans, the records, the patterns and the samples
// in card memory; and every way a file can be cut short or lie.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gf1.h"
#include "platform/machine.h"
#include "player/card_access.h"
#include "player/card_ports.h"
#include "player/card_settings.h"
#include "player/command_code.h"
#include "player/instrument_records.h"
#include "player/load_module.h"
#include "player/module_file.h"
#include "player/packed_row.h"
#include "player/s3m_commands.h"
#include "player/song_header.h"
#include "player/song_memory.h"
#include "player_fixture.h"
#include "port_tap.h"
#include "s3m_builder.h"

namespace prism::player {
namespace {

using testing::PackS3mPattern;
using testing::S3mCommandByte;
using testing::S3mEntry;
using testing::S3mFile;
using testing::S3mInstrument;

// Loads go through a real file and the public LoadModule, and the checks then read the global song
// state and the emulated card's memory. Load takes a song description, LoadBytes a byte image that
// a test may have damaged first.
class S3mLoaderTest : public testing::PlayerTest {
 protected:
  // Build runs on the caller's own object, so its offset fields are filled once this returns.
  std::uint8_t Load(const S3mFile& s3m) { return LoadBytes(s3m.Build()); }
  std::uint8_t LoadBytes(const std::vector<std::uint8_t>& bytes) {
    // One file name serves all loads; a test that loads several times replaces the file.
    WriteFile("song.s3m", bytes);
    return LoadModule("song.s3m", 0, 0);
  }
  // The decoded row of a pattern, whatever order position it has.
  std::array<RowCell, kMaxChannels> Row(std::uint8_t pattern, std::uint16_t row) {
    // DecodeRow finds its pattern through an order position, so position 0 is borrowed for the
    // call. The whole list is put back, and later checks see the orders as loaded.
    const std::array<std::uint8_t, kMaxOrders> orders = Song.OrderList;
    Song.OrderList[0] = pattern;
    DecodeRow(0, row);
    Song.OrderList = orders;
    // Returned by value: a later Row call overwrites RowBuffer but not a result already taken.
    return RowBuffer;
  }
  // Copies a stretch of the card's memory. The machine must have a card, and the stretch must lie
  // inside its memory.
  static std::vector<std::uint8_t> Dram(std::uint32_t address, std::size_t length) {
    const auto dram = platform::TheMachine().Card()->Dram();
    return {dram.begin() + address, dram.begin() + address + static_cast<std::ptrdiff_t>(length)};
  }
  // Patches a little-endian word into a built file; both bytes must already be there.
  static void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
  }
};

// Follows the small song through every stage of a load. Its parts are chosen so that values which
// could be confused differ: length and play end, file numbering and stored numbering, a sample
// instrument and one without a sample.
TEST_F(S3mLoaderTest, ASmallModuleLoadsFieldByField) {
  const S3mFile s3m = testing::SmallS3m();
  // A failed load would make the checks below meaningless, so the test stops here.
  ASSERT_EQ(Load(s3m), kLoaded);

  EXPECT_EQ(Song.ModuleType, kS3mModule);
  EXPECT_EQ(std::string(Song.SongTitle.data()), "Small song");
  // The title field holds 28 characters, so the terminator at index 28 must be there even for a
  // full title.
  EXPECT_EQ(Song.SongTitle[28], '\0');
  EXPECT_EQ(Song.StoredChannelCount, 2);
  EXPECT_EQ(Song.PlayedChannelCount, 2);
  // Three order bytes are in the file, but FFh ends the list and is not counted.
  EXPECT_EQ(Song.SongLength, 2);
  EXPECT_EQ(Song.OrderList[0], 0);
  EXPECT_EQ(Song.OrderList[1], 1);
  EXPECT_EQ(Song.PatternCount, 2);
  EXPECT_EQ(Song.FilePatternCount, 2);
  EXPECT_EQ(Song.InstrumentCount, 2);
  EXPECT_EQ(Song.RestartOrder, 0);
  EXPECT_EQ(Song.InitialGlobalVolume, 64);
  EXPECT_EQ(Song.InitialSpeed, 6);
  EXPECT_EQ(Song.InitialTempo, 125);
  EXPECT_EQ(Song.PanningEnabled, 1);
  EXPECT_EQ(Song.FastVolumeSlides, 0);
  EXPECT_EQ(Song.LinearFrequencies, 0);
  EXPECT_EQ(Song.PortamentoKeepsSample, 0);
  EXPECT_EQ(Song.S3mTempoRule, 1);
  EXPECT_EQ(Song.OffsetPastEndStops, 0);
  EXPECT_EQ(Song.MinPeriod, 4u);
  EXPECT_EQ(Song.MaxPeriod, 27'392u);
  // Equal to the packed sizes: 75 bytes for pattern 0 and 66 for pattern 1, the latter being one
  // 2-byte entry and 64 row ends.
  EXPECT_EQ(Song.PatternBytes, 141u);
  // The first instrument takes a 31-byte record and a 55-byte sample record; the second takes only
  // the 31 bytes.
  EXPECT_EQ(Song.InstrumentBytes, 31u + 55u + 31u);
  // 200 bytes up to the loop end and one guard byte; the 100 bytes after the loop take no room.
  EXPECT_EQ(Song.BankUsage, (std::array<std::uint32_t, 4>{201, 0, 0, 0}));
  // The padding up to 1,084 bytes is not part of the module, so the file size would be wrong here.
  EXPECT_EQ(Song.ModuleSize, s3m.end_of_last_sample);
  // Settings 0 and 8 in the file are the first left and the first right channel.
  EXPECT_EQ(ChannelSide[0], kSideLeft);
  EXPECT_EQ(ChannelSide[1], kSideRight);
  // S3M patterns have 64 rows, and the table is checked over its whole length, not just for the
  // two patterns present.
  for (std::size_t p = 0; p < kMaxPatterns; ++p) EXPECT_EQ(PatternLastRow[p], 63);
  // The GF1 runs at least 14 voices, so two channels do not lower the number further.
  EXPECT_EQ(ActiveVoices(), 14);

  // Instrument 0: a sample instrument with its loop.
  const auto ramp = InstrumentRecordAt(0);
  ASSERT_TRUE(ramp);
  EXPECT_EQ(ramp->size(), 31u + 55u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ramp->data())), "ramp");
  EXPECT_EQ((*ramp)[28], 0);
  EXPECT_EQ((*ramp)[29], kSingleSampleInstrument);
  EXPECT_EQ((*ramp)[30], 1);
  const auto sample = SampleRecordAt(0, 0);
  ASSERT_TRUE(sample);
  // The sample record follows the instrument record with a name area of its own, which must be
  // zeroed and not left with old contents.
  for (std::size_t i = 0; i < 23; ++i) EXPECT_EQ(sample->bytes()[i], 0) << "no sample name in S3M";
  EXPECT_EQ(sample->CardAddress(), 0u);
  // A looped sample ends at its loop end, while Length keeps the full size from the file.
  EXPECT_EQ(sample->PlayEnd(), 200u);
  EXPECT_EQ(sample->Length(), 300u);
  EXPECT_EQ(sample->LoopStart(), 100u);
  EXPECT_EQ(sample->DefaultVolume(), 48);
  EXPECT_EQ(sample->C2Speed(), 16'726);
  EXPECT_EQ(sample->PeriodScale(), 2'048u);
  EXPECT_EQ(sample->LoopKind(), kForwardLoop);
  EXPECT_EQ(sample->SampleWidth(), kEightBit);
  EXPECT_EQ(sample->SampleMuted(), 0);
  EXPECT_EQ(sample->DefaultPan(), 128);
  EXPECT_EQ(sample->RelativeNote(), 0);

  // Instrument 1: AdLib, a 31-byte record with no sample.
  const auto organ = InstrumentRecordAt(1);
  ASSERT_TRUE(organ);
  EXPECT_EQ(organ->size(), 31u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(organ->data())), "organ");
  EXPECT_EQ((*organ)[30], 0);
  EXPECT_FALSE(SampleRecordAt(1, 0));
  // The table holds offsets into the instrument block: the second record begins after the 86 bytes
  // of the first.
  EXPECT_EQ(InstrumentTable[1], 31u + 55u);

  // Patterns: the cells as converted.
  auto row = Row(0, 0);
  // File instrument 1 is stored as 0, and command A has become the internal set-speed command.
  EXPECT_EQ(row[0], (RowCell{0x40, 0x00, kSetSpeed, 4, 32}));
  EXPECT_TRUE(row[1].IsEmpty());
  row = Row(0, 2);
  // A volume missing from the entry arrives as kNoVolume, which is not the same as volume 0.
  EXPECT_EQ(row[1], (RowCell{0x52, 0x00, kVolumeSlide, 0x0F, kNoVolume}));
  row = Row(1, 0);
  EXPECT_EQ(row[1], (RowCell{kNoNote, kNoInstrument, kNoCommand, 0, 20}));
  // The rows after the last entry of pattern 0 consist of end bytes alone and must decode as empty
  // on all channels.
  for (std::uint16_t r = 3; r < 64; ++r) {
    for (const RowCell& cell : Row(0, r)) EXPECT_TRUE(cell.IsEmpty()) << r;
  }

  // Samples: signed in card memory, with the loop start as guard byte.
  std::vector<std::uint8_t> expected;
  // Flipping the top bit turns unsigned samples into signed ones: 00h becomes 80h and 80h becomes
  // 00h.
  for (int i = 0; i < 200; ++i) expected.push_back(static_cast<std::uint8_t>((i & 0xFF) ^ 0x80));
  // The guard byte repeats what plays next after the loop end, which is byte 100, the loop start.
  expected.push_back(static_cast<std::uint8_t>(100 ^ 0x80));
  EXPECT_EQ(Dram(0, 201), expected);
}

// Checks the upload on the bus as well as its result in memory, so extra or repeated data writes
// would show even if the final contents were right.
TEST_F(S3mLoaderTest, TheUploadIsOnePokePerByteOfInvertedData) {
  S3mFile s3m;
  s3m.channel_settings[0] = 0;
  s3m.orders = {0};
  S3mInstrument three;
  // The lowest, middle and highest value: with the top bit flipped they become 80h, 00h and 7Fh.
  three.data = {0x00, 0x80, 0xFF};
  s3m.instruments.push_back(three);
  s3m.patterns.push_back(PackS3mPattern({}));
  // Must exist before the load to see its writes. It passes them on, so the card still receives
  // the data.
  testing::PortTap tap = testing::TapCard(0x220);
  ASSERT_EQ(Load(s3m), kLoaded);
  std::vector<std::uint8_t> data_writes;
  for (const testing::PortAccess& access : tap.Writes()) {
    // Address and register writes go to other ports and are left out, which leaves the data bytes
    // in upload order.
    if (access.port == kGf1DramData) data_writes.push_back(access.value);
  }
  // Three bytes of the upload, then the guard byte (a copy of the last).
  EXPECT_EQ(data_writes, (std::vector<std::uint8_t>{0x80, 0x00, 0x7F, 0x7F}));
  EXPECT_EQ(Dram(0, 4), (std::vector<std::uint8_t>{0x80, 0x00, 0x7F, 0x7F}));
}

// The settings and pans are indexed by file channel, the expected sides by stored channel; the two
// numberings part as soon as a channel is dropped.
struct ChannelCase {
  const char* name;
  std::vector<std::uint8_t> settings;  // the rest FFh
  std::uint8_t master_volume;
  std::vector<std::uint8_t> pans;  // the pan table, when not empty
  std::uint16_t stored;
  std::vector<std::uint8_t> sides;
};

// Channels that are not played are dropped and the rest close up. The test checks this twice:
// through the channel count and sides, and through the notes that reach the decoded row.
TEST_F(S3mLoaderTest, ChannelSettingsGiveTheStoredChannelsAndTheirSides) {
  // In stereo, settings 0 to 7 give side 0 and 8 to 15 side 2; in mono the side is 1. A pan entry
  // overrides this only when bit 5 is set, and then keeps that bit and its low nibble: 31h becomes
  // 21h, while 08h leaves the default. When the first channel is dropped, stored channel 0 takes
  // the pan of file channel 1, 22h. Settings with bit 7 or bit 4 set are dropped.
  const std::vector<ChannelCase> cases = {
      {"stereo", {0, 8, 1, 9, 2, 10, 3}, 0xB0, {}, 7, {0, 2, 0, 2, 0, 2, 0}},
      {"stereo with a pan table",
       {0, 8, 1, 9, 2, 10, 3},
       0xB0,
       {0x20, 0x23, 0x2F, 0x27, 0x08, 0x31, 0x20},
       7,
       {0x20, 0x23, 0x2F, 0x27, 0, 0x21, 0x20}},
      {"mono", {0, 8, 1, 9}, 0x30, {}, 4, {1, 1, 1, 1}},
      {"mono with a pan table", {0, 8, 1, 9}, 0x30, {0x2A, 0x00, 0x25, 0x10}, 4, {0x2A, 1, 0x25, 1}},
      {"a dropped first channel", {0xFF, 0, 1}, 0xB0, {0x21, 0x22, 0x23}, 2, {0x22, 0x23}},
      {"disabled and AdLib channels are dropped", {0x80, 0x10, 0x1F, 0x88, 5, 0x0D}, 0xB0, {}, 2, {0, 2}},
  };
  for (const ChannelCase& c : cases) {
    SCOPED_TRACE(c.name);
    S3mFile s3m;
    // Settings not named by the case keep FFh, so those channels stay off.
    std::copy(c.settings.begin(), c.settings.end(), s3m.channel_settings.begin());
    s3m.master_volume = c.master_volume;
    if (!c.pans.empty()) {
      // Entries beyond the case's list are 0, which has bit 5 clear and so overrides nothing.
      std::array<std::uint8_t, 32> pans{};
      std::copy(c.pans.begin(), c.pans.end(), pans.begin());
      s3m.pan_table = pans;
    }
    s3m.orders = {0};
    // A note on every file channel: only the mapped ones arrive.
    std::vector<S3mEntry> row;
    // The note carries its file channel, 40h for channel 0 and 46h for channel 6, so it can be
    // recognised after the channels have moved.
    for (std::uint8_t channel = 0; channel < c.settings.size(); ++channel) {
      row.push_back(S3mEntry{channel, static_cast<std::uint8_t>(0x40 + channel), 1});
    }
    s3m.patterns.push_back(PackS3mPattern({row}));
    ASSERT_EQ(Load(s3m), kLoaded);
    EXPECT_EQ(Song.StoredChannelCount, c.stored);
    EXPECT_EQ(Song.PlayedChannelCount, c.stored);
    // Only the channels the case lists are compared; the count above covers the rest.
    for (std::size_t s = 0; s < c.sides.size(); ++s) EXPECT_EQ(ChannelSide[s], c.sides[s]) << "channel " << s;
    std::vector<std::uint8_t> notes;
    for (const RowCell& cell : Row(0, 0)) {
      if (cell.note != kNoNote) notes.push_back(cell.note);
    }
    std::vector<std::uint8_t> expected_notes;
    for (std::uint8_t channel = 0; channel < c.settings.size(); ++channel) {
      const std::uint8_t v = c.settings[channel];
      // Repeats the mapping rule from the settings alone, so the list names the surviving channels
      // in file order.
      if (!(v & 0x80) && !(v & 0x10)) expected_notes.push_back(static_cast<std::uint8_t>(0x40 + channel));
    }
    // Comparing whole lists catches a missing note, an extra one and a changed order.
    EXPECT_EQ(notes, expected_notes);
  }
}

TEST_F(S3mLoaderTest, OrdersSkipMarkersAndEndAtFFh) {
  S3mFile s3m = testing::SmallS3m();
  // The markers sit in the middle on purpose: FEh is removed and the next order closes up, while
  // the 3 behind FFh must not arrive.
  s3m.orders = {4, 5, 0xFE, 0, 0xFF, 3};
  ASSERT_EQ(Load(s3m), kLoaded);
  EXPECT_EQ(Song.SongLength, 3);
  EXPECT_EQ(Song.OrderList[0], 4);
  EXPECT_EQ(Song.OrderList[1], 5);
  EXPECT_EQ(Song.OrderList[2], 0);
  EXPECT_EQ(Song.OrderList[3], 0);
  // The highest order kept is 5, which makes 6 patterns, although the file stores only 2. Orders
  // may name patterns the file does not have.
  EXPECT_EQ(Song.PatternCount, 6);
  EXPECT_EQ(Song.FilePatternCount, 2);
}

// A list of nothing but markers still loads. The pattern count follows the orders and is 0, even
// though the file holds two patterns.
TEST_F(S3mLoaderTest, WithoutOrdersThereIsNoPattern) {
  S3mFile s3m = testing::SmallS3m();
  s3m.orders = {0xFE, 0xFF};
  ASSERT_EQ(Load(s3m), kLoaded);
  EXPECT_EQ(Song.SongLength, 0);
  EXPECT_EQ(Song.PatternCount, 0);
}

// The first four values go into the file header; the others are what the loaded song must hold.
struct HeaderCase {
  const char* name;
  std::uint8_t tempo;
  std::uint8_t global_volume;
  std::uint16_t flags;
  std::uint16_t version;
  std::uint8_t expected_tempo;
  std::uint8_t expected_volume;
  std::uint32_t min_period;
  std::uint32_t max_period;
  std::uint8_t fast_slides;
};

// The cases change one or two header fields of the small song at a time, so a difference in the
// result comes from those fields.
TEST_F(S3mLoaderTest, HeaderFieldsAndTheirRules) {
  // A tempo of 32 or less is replaced by 127, not raised to 33. Flag 10h narrows the period range
  // to 453 to 3,424. Fast slides come from either of two sources, flag 40h or tracker version
  // 1300h, and are tested with one at a time.
  const std::vector<HeaderCase> cases = {
      {"tempo 30 becomes 127", 30, 64, 0, 0x1320, 127, 64, 4, 27'392, 0},
      {"tempo 32 becomes 127", 32, 64, 0, 0x1320, 127, 64, 4, 27'392, 0},
      {"tempo 33 stays", 33, 64, 0, 0x1320, 33, 64, 4, 27'392, 0},
      {"tempo 0 becomes 127", 0, 64, 0, 0x1320, 127, 64, 4, 27'392, 0},
      {"Amiga limits", 125, 48, 0x10, 0x1320, 125, 48, 453, 3'424, 0},
      {"fast slides by flag", 125, 64, 0x40, 0x1320, 125, 64, 4, 27'392, 1},
      {"fast slides by tracker 1300h", 125, 64, 0, 0x1300, 125, 64, 4, 27'392, 1},
      {"global volume above 64 is taken as 64", 125, 200, 0, 0x1320, 125, 64, 4, 27'392, 0},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    S3mFile s3m = testing::SmallS3m();
    s3m.initial_tempo = c.tempo;
    s3m.global_volume = c.global_volume;
    s3m.flags = c.flags;
    s3m.tracker_version = c.version;
    ASSERT_EQ(Load(s3m), kLoaded);
    EXPECT_EQ(Song.InitialTempo, c.expected_tempo);
    EXPECT_EQ(Song.InitialGlobalVolume, c.expected_volume);
    EXPECT_EQ(Song.MinPeriod, c.min_period);
    EXPECT_EQ(Song.MaxPeriod, c.max_period);
    EXPECT_EQ(Song.FastVolumeSlides, c.fast_slides);
  }
}

// guard_source is the index of the sample byte whose copy must stand right behind the play end.
struct SampleCase {
  const char* name;
  std::uint16_t length;
  bool loop;
  std::uint16_t loop_begin;
  std::uint16_t loop_end;
  std::uint32_t play_end;
  std::uint8_t loop_kind;
  std::uint32_t guard_source;
};

// A second sample follows the tested one, so a wrong size for the first also shows in the address
// and contents of the next.
TEST_F(S3mLoaderTest, PlayEndLoopAndGuardByteOfEachSample) {
  // The loop end is first limited to the length, and a loop counts only if its start is still
  // below that end: 1,300 to 1,400 becomes 1,300 to 1,263 and is dropped. With a loop, the play
  // end is the loop end and the guard copies the loop start. Without one, the play end is the
  // length and the guard copies the last byte, 1,262 of 1,263.
  const std::vector<SampleCase> cases = {
      {"loop 0..1,258 of 1,263", 1'263, true, 0, 1'258, 1'258, kForwardLoop, 0},
      {"no loop flag", 1'263, false, 0, 1'258, 1'263, kNoLoop, 1'262},
      {"loop end past the length", 1'263, true, 100, 2'000, 1'263, kForwardLoop, 100},
      {"loop start at the loop end", 1'263, true, 500, 500, 1'263, kNoLoop, 1'262},
      {"loop start past the end", 1'263, true, 1'300, 1'400, 1'263, kNoLoop, 1'262},
      {"empty loop 0..0", 50, true, 0, 0, 50, kNoLoop, 49},
  };
  for (const SampleCase& c : cases) {
    SCOPED_TRACE(c.name);
    S3mFile s3m;
    s3m.channel_settings[0] = 0;
    s3m.orders = {0};
    S3mInstrument first;
    // Steps of 3 give neighbouring bytes different values, so a guard byte taken one position off
    // would be noticed.
    for (int i = 0; i < c.length; ++i) first.data.push_back(static_cast<std::uint8_t>(i * 3));
    first.loop = c.loop;
    first.loop_begin = c.loop_begin;
    first.loop_end = c.loop_end;
    S3mInstrument second;
    second.data = {1, 2, 3, 4};
    s3m.instruments = {first, second};
    s3m.patterns.push_back(PackS3mPattern({}));
    ASSERT_EQ(Load(s3m), kLoaded);
    const auto sample = SampleRecordAt(0, 0);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->PlayEnd(), c.play_end);
    EXPECT_EQ(sample->LoopKind(), c.loop_kind);
    EXPECT_EQ(sample->Length(), c.length);
    // The sample and its guard byte; the next one starts right after.
    EXPECT_EQ(SampleRecordAt(1, 0)->CardAddress(), c.play_end + 1);
    // For source 100 the byte is 300 modulo 256 = 2Ch, stored as ACh.
    EXPECT_EQ(Dram(c.play_end, 1)[0], static_cast<std::uint8_t>((c.guard_source * 3) ^ 0x80));
    // Intact only if neither the guard byte nor the unused tail of the first sample ran into the
    // second.
    EXPECT_EQ(Dram(c.play_end + 1, 4), (std::vector<std::uint8_t>{0x81, 0x82, 0x83, 0x84}));
  }
}

TEST_F(S3mLoaderTest, ConversionMemoryRunsAcrossPatternsInFileOrder) {
  S3mFile s3m;
  s3m.channel_settings[0] = 0;
  // Pattern 1 plays first, so conversion in playing order would give a different result from
  // conversion in file order.
  s3m.orders = {1, 0};
  // Pattern 0 is stored first, so its DF3 decides pattern 1's D00.
  s3m.patterns.push_back(PackS3mPattern({{S3mEntry{0, std::nullopt, 0, std::nullopt, S3mCommandByte('D'), 0xF3}}}));
  s3m.patterns.push_back(PackS3mPattern({{S3mEntry{0, std::nullopt, 0, std::nullopt, S3mCommandByte('D'), 0x00}}}));
  ASSERT_EQ(Load(s3m), kLoaded);
  // With an empty memory, D00 would have become a plain volume slide.
  EXPECT_EQ(Row(1, 0)[0].command, kFineVolumeSlideDown);
  EXPECT_EQ(Row(1, 0)[0].parameter, 0);
}

TEST_F(S3mLoaderTest, CellValuesOutsideTheModelAreBounded) {
  S3mFile s3m;
  // With the first six channels on, file channel and stored channel are the same, and row[n] below
  // is the entry for channel n.
  for (std::uint8_t c = 0; c < 6; ++c) s3m.channel_settings[c] = c;
  s3m.orders = {0};
  s3m.patterns.push_back(PackS3mPattern({{
      S3mEntry{0, 0x4C, 0},                                     // semitone 12: no note, no instrument
      S3mEntry{1, 0xFE, 3},                                     // note off, instrument 3 -> 2
      S3mEntry{2, 0x3B, 255, 80},                               // volume 80 taken as 64
      S3mEntry{3, std::nullopt, 0, 0x40},                       // volume 64 stays
      S3mEntry{4, std::nullopt, 0, std::nullopt, 0, 0x21},      // command byte 0: no command, parameter kept
      S3mEntry{5, std::nullopt, 0, std::nullopt, 30, 0x05},     // letter index 29: no command
  }}));
  ASSERT_EQ(Load(s3m), kLoaded);
  const auto row = Row(0, 0);
  // The note nibble runs from 0 to 11, so 4Ch names no semitone and the cell arrives empty.
  EXPECT_EQ(row[0], (RowCell{kNoNote, kNoInstrument, kNoCommand, 0, kNoVolume}));
  EXPECT_EQ(row[1], (RowCell{kNoteOff, 0x02, kNoCommand, 0, kNoVolume}));
  // Instrument 255 is the highest file number and becomes FEh, which stays distinct from an absent
  // instrument.
  EXPECT_EQ(row[2], (RowCell{0x3B, 0xFE, kNoCommand, 0, 64}));
  EXPECT_EQ(row[3], (RowCell{kNoNote, kNoInstrument, kNoCommand, 0, 64}));
  EXPECT_EQ(row[4], (RowCell{kNoNote, kNoInstrument, kNoCommand, 0x21, kNoVolume}));
  EXPECT_EQ(row[5], (RowCell{kNoNote, kNoInstrument, kNoCommand, 0x05, kNoVolume}));
}

// Covers a pattern that stops too early and one that goes on too long. Both load, and neither may
// put data into rows where it does not belong.
TEST_F(S3mLoaderTest, APackedPatternIsReadOnlyWithinItsLength) {
  S3mFile s3m;
  s3m.channel_settings[0] = 0;
  s3m.channel_settings[1] = 1;
  s3m.orders = {0, 1};
  // Two rows and then a cut-off entry: the rest of the pattern is empty.
  s3m.patterns.push_back({0x20, 0x40, 0x01, 0x00, 0x21, 0x41, 0x01, 0x00, 0xE0, 0x42});
  // More than 64 row ends: the extra ones are ignored.
  std::vector<std::uint8_t> long_pattern(100, 0);
  // Bytes 0 to 63 already end the 64 rows, so this note would belong to row 64.
  long_pattern[64] = 0x20;
  long_pattern[65] = 0x30;
  long_pattern[66] = 0x01;
  s3m.patterns.push_back(long_pattern);
  ASSERT_EQ(Load(s3m), kLoaded);
  EXPECT_EQ(Row(0, 0)[0].note, 0x40);
  EXPECT_EQ(Row(0, 1)[1].note, 0x41);
  for (std::uint16_t r = 2; r < 64; ++r) {
    for (const RowCell& cell : Row(0, r)) EXPECT_TRUE(cell.IsEmpty()) << r;
  }
  for (std::uint16_t r = 0; r < 64; ++r) {
    for (const RowCell& cell : Row(1, r)) EXPECT_TRUE(cell.IsEmpty()) << r;
  }
  // Both note rows take header, note, instrument and row end; 62 empty rows complete the first
  // pattern and 64 make up the second.
  EXPECT_EQ(Song.PatternBytes, 4u + 4u + 62u + 64u);
}

// An absent pattern is not an error: its rows read as empty and the other pattern keeps its data.
TEST_F(S3mLoaderTest, APatternParapointerOfZeroNamesNoData) {
  S3mFile s3m = testing::SmallS3m();
  std::vector<std::uint8_t> bytes = s3m.Build();
  // The pointers follow the 60h-byte header, 3 orders and two 2-byte instrument pointers, which
  // puts them at 67h.
  const std::size_t pattern_pointers = 0x60 + s3m.orders.size() + 2 * s3m.instruments.size();
  Put16(bytes, pattern_pointers, 0);
  ASSERT_EQ(LoadBytes(bytes), kLoaded);
  EXPECT_EQ(PatternTable[0], kNoPatternData);
  EXPECT_NE(PatternTable[1], kNoPatternData);
  for (const RowCell& cell : Row(0, 0)) EXPECT_TRUE(cell.IsEmpty());
}

struct BrokenCase {
  const char* name;
  std::uint8_t result;
};

// The counts are patched into a finished file, since building one that large would not test the
// header check alone.
TEST_F(S3mLoaderTest, HeaderCountsPastTheModelsLimitsGiveFour) {
  const S3mFile s3m = testing::SmallS3m();
  struct Patch {
    const char* name;
    std::size_t at;
    std::uint16_t value;
  };
  // 20h, 22h and 24h hold the numbers of orders, instruments and patterns. The first two cases are
  // one past limits of 128 and 256.
  const std::vector<Patch> patches = {
      {"129 instruments", 0x22, 129},
      {"257 patterns", 0x24, 257},
      {"65,535 instruments", 0x22, 0xFFFF},
      {"a header tail longer than the HeaderBuffer", 0x20, 1'100},
  };
  for (const Patch& patch : patches) {
    SCOPED_TRACE(patch.name);
    std::vector<std::uint8_t> bytes = s3m.Build();
    // Gives the tables of the smaller counts room inside the file, so those cases fail on the
    // count and not on a read past the end.
    bytes.resize(8'000, 0);
    Put16(bytes, patch.at, patch.value);
    EXPECT_EQ(LoadBytes(bytes), kUnknownFormat);
    // A refused file leaves no module size and no pattern memory held.
    EXPECT_EQ(Song.ModuleSize, 0u);
    EXPECT_FALSE(PatternBlock.held());
  }
}

TEST_F(S3mLoaderTest, MoreThan256OrdersKeptGiveFour) {
  S3mFile s3m = testing::SmallS3m();
  // 300 orders are refused, but the limit counts the orders kept: 256 and one marker make 257
  // bytes in the file and still load.
  s3m.orders.assign(300, 0);
  EXPECT_EQ(Load(s3m), kUnknownFormat);
  s3m.orders.assign(256, 1);
  s3m.orders.push_back(0xFE);
  EXPECT_EQ(Load(s3m), kLoaded) << "256 kept and a marker";
  EXPECT_EQ(Song.SongLength, 256);
}

// The damaged files differ from a good one in a single pointer or length, or by a cut, so the
// failure has one cause. After it nothing may stay allocated.
TEST_F(S3mLoaderTest, PartsPastTheEndOfTheFileGiveTwo) {
  const S3mFile s3m = testing::SmallS3m();
  // Building also fills the offsets that the patches below use to find their places.
  const std::vector<std::uint8_t> whole = s3m.Build();
  struct Cut {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> far_instrument = whole;
  // F000h units of 16 bytes is position 983,040, far behind the end of the file.
  Put16(far_instrument, 0x60 + s3m.orders.size(), 0xF000);
  std::vector<std::uint8_t> far_pattern = whole;
  // The 4 steps over the two instrument pointers to the first pattern pointer.
  Put16(far_pattern, 0x60 + s3m.orders.size() + 4, 0xF000);
  std::vector<std::uint8_t> long_pattern = whole;
  Put16(long_pattern, s3m.pattern_offsets[1], 0xFFFF);
  std::vector<std::uint8_t> far_sample = whole;
  Put16(far_sample, s3m.instrument_offsets[0] + 0x0E, 0xFFFF);
  std::vector<std::uint8_t> long_sample = whole;
  // The loop still ends at 200, inside the data, yet the load must fail: the whole stated length
  // has to be in the file.
  Put16(long_sample, s3m.instrument_offsets[0] + 0x10, 0xFFFF);
  S3mFile big = s3m;
  big.instruments[0].data.assign(3'000, 0x10);
  const std::vector<std::uint8_t> big_bytes = big.Build();
  // The cut file must stay above 1,084 bytes, so that it fails for its missing sample data and not
  // for being short.
  ASSERT_GT(big.sample_offsets[0] + 2'000, 1'084u);
  // Keeps 2,000 of the 3,000 sample bytes.
  const std::vector<std::uint8_t> cut_sample(big_bytes.begin(), big_bytes.begin() + big.sample_offsets[0] + 2'000);
  const std::vector<Cut> cuts = {
      {"an instrument header past the end", far_instrument},
      {"a pattern past the end", far_pattern},
      {"a pattern length past the end", long_pattern},
      {"sample data past the end", far_sample},
      {"a sample length past the end", long_sample},
      {"sample data cut short", cut_sample},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    EXPECT_EQ(LoadBytes(cut.bytes), kReadFailed);
    // The size must be 0 and both blocks free however far the load had come, whether it failed at
    // an instrument, a pattern or a sample.
    EXPECT_EQ(Song.ModuleSize, 0u);
    EXPECT_FALSE(PatternBlock.held());
    EXPECT_FALSE(InstrumentBlock.held());
  }
}

TEST_F(S3mLoaderTest, AModuleWithoutInstrumentsMeasuresItsSizeAfterThePatterns) {
  S3mFile s3m;
  s3m.channel_settings[0] = 0;
  s3m.orders = {0};
  s3m.patterns.push_back(PackS3mPattern({{S3mEntry{0, 0x40, 1}}}));
  std::vector<std::uint8_t> bytes = s3m.Build();
  ASSERT_EQ(LoadBytes(bytes), kLoaded);
  // With no sample to end the module, the size ends with the last pattern: 112 + 2 + 67 = 181, not
  // the padded 1,084 bytes.
  EXPECT_EQ(Song.ModuleSize, s3m.pattern_offsets[0] + 2 + s3m.patterns[0].size());
  EXPECT_EQ(Song.BankUsage, (std::array<std::uint32_t, 4>{0, 0, 0, 0}));
}

// Running out of card memory is not an error. The record of the sample without a place still
// exists and is marked, so the song can be used without it.
TEST_F(S3mLoaderTest, SamplesPastTheCardsMegabyteGetNoPlaceAndTheLoadSucceeds) {
  S3mFile s3m;
  s3m.channel_settings[0] = 0;
  s3m.orders = {0};
  S3mInstrument big;
  big.data.assign(65'000, 0x90);
  for (int i = 0; i < 17; ++i) s3m.instruments.push_back(big);
  s3m.patterns.push_back(PackS3mPattern({}));
  ASSERT_EQ(Load(s3m), kLoaded);
  // 16 x 65,001 bytes fit in 1 MB; the 17th does not.
  for (std::uint16_t i = 0; i < 16; ++i) EXPECT_EQ(SampleRecordAt(i, 0)->CardAddress(), 65'001u * i) << i;
  // 16 samples take 1,040,016 bytes, which leaves 8,560, too few for another 65,001.
  EXPECT_EQ(SampleRecordAt(16, 0)->CardAddress(), kNoCardPlace);
  EXPECT_FALSE(SampleRecordAt(16, 0)->HasCardPlace());
  // Usage is counted in banks of 262,144 bytes. Samples run across the bank borders, so the first
  // three are full and the fourth holds the remaining 253,584.
  EXPECT_EQ(Song.BankUsage[3], 65'001u * 16 - 3u * 262'144);
}

TEST_F(S3mLoaderTest, ALoadWithDmaPlacesEverySampleOnAMultipleOf32) {
  // Needed together with the last LoadModule argument below; the Load helper passes 0 there, so
  // this test calls LoadModule itself.
  SetCardDma(1);
  S3mFile s3m;
  s3m.channel_settings[0] = 0;
  s3m.orders = {0};
  // The lengths lie just above a multiple of 32, far below one and well beyond several, so the
  // rounding shows in both following addresses.
  for (std::uint16_t length : {std::uint16_t{33}, std::uint16_t{1}, std::uint16_t{1'000}}) {
    S3mInstrument instrument;
    for (std::uint16_t i = 0; i < length; ++i) instrument.data.push_back(static_cast<std::uint8_t>(i));
    s3m.instruments.push_back(instrument);
  }
  s3m.patterns.push_back(PackS3mPattern({}));
  WriteFile("song.s3m", s3m.Build());
  ASSERT_EQ(LoadModule("song.s3m", 0, 1), kLoaded);
  // The first sample fills 34 bytes with its guard, so the next starts at 64; that one fills 2,
  // which leads to 96.
  const std::vector<std::uint32_t> addresses = {0, 64, 96};
  for (std::uint16_t i = 0; i < 3; ++i) {
    const auto sample = SampleRecordAt(i, 0);
    EXPECT_EQ(sample->CardAddress(), addresses[i]);
    std::vector<std::uint8_t> expected;
    for (std::uint32_t b = 0; b < sample->PlayEnd(); ++b) expected.push_back(static_cast<std::uint8_t>(b ^ 0x80));
    // There is no loop, so the guard repeats the last byte, just as in an upload without DMA.
    expected.push_back(static_cast<std::uint8_t>((sample->PlayEnd() - 1) ^ 0x80));
    EXPECT_EQ(Dram(sample->CardAddress(), sample->PlayEnd() + 1), expected) << i;
  }
}

}  // namespace
}  // namespace prism::player
