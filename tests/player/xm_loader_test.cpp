// XM files built in code, loaded and checked field by field: the header,
// the patterns, the instrument extension, the sample records and their
// data in card memory; the header-size and limit checks; the narrowing of
// 16-bit samples that fit no bank; and files cut short.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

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
#include "s3m_builder.h"
#include "xm_builder.h"

namespace prism::player {
namespace {

using testing::PackXmNotes;
using testing::XmFile;
using testing::XmInstrument;
using testing::XmNote;
using testing::XmPattern;
using testing::XmSample;

// Loads each built module through a real file and LoadModule, then looks at the results in the
// global song data and the emulated card's memory. A test that needs raw bytes or a start offset
// uses LoadBytes; the others pass an XmFile to Load.
class XmLoaderTest : public testing::PlayerTest {
 protected:
  void TearDown() override {
    // The option is a global setting and would otherwise carry over into the tests that run
    // afterwards.
    SetModSpeedOnly(0);
    PlayerTest::TearDown();
  }
  std::uint8_t Load(const XmFile& xm) { return LoadBytes(xm.Build()); }
  std::uint8_t LoadBytes(const std::vector<std::uint8_t>& bytes, std::uint32_t offset = 0) {
    WriteFile("song.xm", bytes);
    return LoadModule("song.xm", offset, 0);
  }
  // DecodeRow takes an order position and not a pattern number, so the pattern is placed in order
  // 0 for the call. The order list is put back afterwards, because tests also check it. The row is
  // returned as a copy, since the next decode overwrites RowBuffer.
  std::array<RowCell, kMaxChannels> Row(std::uint8_t pattern, std::uint16_t row) {
    const std::array<std::uint8_t, kMaxOrders> orders = Song.OrderList;
    Song.OrderList[0] = pattern;
    DecodeRow(0, row);
    Song.OrderList = orders;
    return RowBuffer;
  }
  static std::vector<std::uint8_t> Dram(std::uint32_t address, std::size_t length) {
    const auto dram = platform::TheMachine().Card()->Dram();
    return {dram.begin() + address, dram.begin() + address + static_cast<std::ptrdiff_t>(length)};
  }
  // Makes repeatable sample bytes, not an XM pattern. Different seeds give different data, so a
  // sample stored in another one's place shows up in a comparison.
  static std::vector<std::uint8_t> Pattern(std::size_t length, std::uint32_t seed = 1) {
    std::vector<std::uint8_t> bytes;
    std::uint32_t x = seed;
    for (std::size_t i = 0; i < length; ++i) {
      x = x * 1'103'515'245u + 12'345u;
      bytes.push_back(static_cast<std::uint8_t>(x >> 16));
    }
    return bytes;
  }
  // One pattern, one instrument with these samples.
  static XmFile WithSamples(std::vector<XmSample> samples) {
    // The single order and the one note keep the pattern part as small as possible, so that a
    // failure points to the samples.
    XmFile xm;
    xm.orders = {0};
    XmPattern pattern;
    pattern.rows = 1;
    pattern.data = PackXmNotes({{XmNote{49, 1, {}, {}, {}}}}, xm.channels);
    xm.patterns = {pattern};
    XmInstrument instrument;
    instrument.name = "i";
    instrument.samples = std::move(samples);
    xm.instruments = {instrument};
    return xm;
  }
  static XmSample Sample8(std::vector<std::uint8_t> data) {
    XmSample sample;
    sample.data = std::move(data);
    return sample;
  }
  // The data is given in bytes, low byte first, so 100 bytes make 50 points.
  static XmSample Sample16(std::vector<std::uint8_t> data) {
    XmSample sample;
    sample.data = std::move(data);
    sample.sixteen_bit = true;
    return sample;
  }
};

TEST_F(XmLoaderTest, ASmallModuleLoadsFieldByField) {
  const XmFile xm = testing::SmallXm();
  ASSERT_EQ(Load(xm), kLoaded);

  EXPECT_EQ(Song.ModuleType, kXmModule);
  EXPECT_EQ(std::string(Song.SongTitle.data()), "Small xm song");
  // The rest of the title field must be zero, so that nothing of an earlier, longer title stays
  // behind.
  for (std::size_t i = 13; i < Song.SongTitle.size(); ++i) EXPECT_EQ(Song.SongTitle[i], '\0') << i;
  EXPECT_EQ(Song.StoredChannelCount, 4);
  EXPECT_EQ(Song.PlayedChannelCount, 4);
  EXPECT_EQ(Song.SongLength, 4);
  EXPECT_EQ(Song.RestartOrder, 2);
  EXPECT_EQ(Song.OrderList[0], 0);
  EXPECT_EQ(Song.OrderList[1], 1);
  EXPECT_EQ(Song.OrderList[2], 0);
  EXPECT_EQ(Song.OrderList[3], 2);
  EXPECT_EQ(Song.OrderList[4], 0);
  EXPECT_EQ(Song.PatternCount, 3);
  EXPECT_EQ(Song.FilePatternCount, 3);
  EXPECT_EQ(Song.InstrumentCount, 2);
  EXPECT_EQ(Song.InitialGlobalVolume, 64);
  EXPECT_EQ(Song.InitialSpeed, 5);
  EXPECT_EQ(Song.InitialTempo, 140);
  EXPECT_EQ(Song.PanningEnabled, 1);
  EXPECT_EQ(Song.FastVolumeSlides, 0);
  EXPECT_EQ(Song.LinearFrequencies, 1);
  EXPECT_EQ(Song.PortamentoKeepsSample, 1);
  EXPECT_EQ(Song.S3mTempoRule, 0);
  EXPECT_EQ(Song.OffsetPastEndStops, 1);
  EXPECT_EQ(Song.MinPeriod, 4u);
  EXPECT_EQ(Song.MaxPeriod, 27'392u);
  // Patterns are stored in the player's own packing. The 256-row pattern takes one byte for each
  // of its 255 empty rows and six for the last one, 261 in all, while the pattern without data
  // takes none.
  EXPECT_EQ(Song.PatternBytes, 25u + 261u);
  // A record takes 31 bytes, the extension 136 and each sample 55. The second instrument has no
  // samples and so consists of its record alone.
  EXPECT_EQ(Song.InstrumentBytes, 31u + 136 + 2 * 55 + 31);
  EXPECT_EQ(Song.ModuleSize, xm.end_of_data);
  const std::array<std::uint8_t, 4> sides = {0, 2, 2, 0};
  // The sides repeat in groups of four over all channels, not just the four this module has.
  for (std::size_t c = 0; c < kMaxChannels; ++c) EXPECT_EQ(ChannelSide[c], sides[c % 4]) << c;

  // Patterns: 4 rows, 256 rows, and one without data that keeps its rows.
  EXPECT_EQ(PatternLastRow[0], 3);
  EXPECT_EQ(PatternLastRow[1], 255);
  EXPECT_EQ(PatternLastRow[2], 31);
  EXPECT_EQ(PatternTable[2], kNoPatternData);
  EXPECT_EQ(Row(0, 0)[0], (RowCell{0x40, 0, kSetSpeed, 3, 0x30}));
  EXPECT_EQ(Row(0, 0)[3], (RowCell{kNoteOff, kNoInstrument, kNoCommand, 0, kNoVolume}));
  EXPECT_EQ(Row(0, 1)[1], (RowCell{0x50, 1, kNoCommand, 0, 0x20}));
  for (const RowCell& cell : Row(0, 2)) EXPECT_TRUE(cell.IsEmpty());
  // The file gives this note as 1 with effect 14h, a key-off. The note is replaced, the instrument
  // stays, and volume 10h becomes 0.
  EXPECT_EQ(Row(0, 3)[0], (RowCell{kNoteOff, 0, kNoCommand, 0, 0x00}));
  EXPECT_EQ(Row(0, 3)[2], (RowCell{kNoNote, kNoInstrument, kExtraFinePortamentoUp, 5, 0x55}));
  for (std::uint16_t r = 0; r < 255; ++r) {
    for (const RowCell& cell : Row(1, r)) ASSERT_TRUE(cell.IsEmpty()) << r;
  }
  EXPECT_EQ(Row(1, 255)[0], (RowCell{0x7B, 0, kSetPan, 0xFF, kNoVolume}));
  for (const RowCell& cell : Row(2, 0)) EXPECT_TRUE(cell.IsEmpty());

  // The instrument with samples: record, extension, sample records.
  const auto lead = InstrumentRecordAt(0);
  ASSERT_TRUE(lead);
  EXPECT_EQ(lead->size(), 31u + 136 + 2 * 55);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(lead->data())), "lead");
  for (std::size_t i = 4; i < 29; ++i) EXPECT_EQ((*lead)[i], 0) << i;
  EXPECT_EQ((*lead)[29], kXmInstrument);
  EXPECT_EQ((*lead)[30], 2);
  const auto extension = InstrumentExtensionAt(0);
  ASSERT_TRUE(extension);
  using namespace extension_field;
  // Two notes share a byte, so 96 notes take 48. The change of sample at note 48 falls at byte 24,
  // and both nibbles are 1 from there on.
  for (std::size_t k = 0; k < 48; ++k) EXPECT_EQ((*extension)[kKeyMap + k], k < 24 ? 0x00 : 0x11) << k;
  EXPECT_EQ((*extension)[kVolumeEnvelopeType], 0x03);
  EXPECT_EQ((*extension)[kVolumeEnvelopePoints], 3);
  EXPECT_EQ(ReadLe16(*extension, kVolumeEnvelopeX + 2), 10);
  EXPECT_EQ(ReadLe16(*extension, kVolumeEnvelopeX + 4), 20);
  EXPECT_EQ((*extension)[kVolumeEnvelopeY + 0], 64);
  EXPECT_EQ((*extension)[kVolumeEnvelopeY + 1], 32);
  EXPECT_EQ((*extension)[kVolumeEnvelopeY + 2], 0);
  EXPECT_EQ((*extension)[kVolumeSustainPoint], 1);
  EXPECT_EQ((*extension)[kVolumeLoopStart], 0);
  EXPECT_EQ((*extension)[kVolumeLoopEnd], 2);
  EXPECT_EQ((*extension)[kPanEnvelopeType], 0x01);
  EXPECT_EQ((*extension)[kPanEnvelopePoints], 2);
  EXPECT_EQ(ReadLe16(*extension, kPanEnvelopeX + 2), 40);
  EXPECT_EQ((*extension)[kPanEnvelopeY + 0], 32);
  EXPECT_EQ((*extension)[kPanEnvelopeY + 1], 64);
  EXPECT_EQ((*extension)[kVibratoType], 1);
  EXPECT_EQ((*extension)[kVibratoSweep], 2);
  EXPECT_EQ((*extension)[kVibratoDepth], 3);
  EXPECT_EQ((*extension)[kVibratoRate], 4);
  EXPECT_EQ(ReadLe16(*extension, kVolumeFadeOut), 0x0400);

  const auto loop8 = SampleRecordAt(0, 0);
  ASSERT_TRUE(loop8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(loop8->bytes().data())), "loop8");
  EXPECT_EQ(loop8->bytes()[22], 0);
  EXPECT_EQ(loop8->CardAddress(), 0u);
  EXPECT_EQ(loop8->Length(), 100u);
  EXPECT_EQ(loop8->LoopStart(), 20u);
  // The loop end, 20 + 60. The 20 bytes after it do not play.
  EXPECT_EQ(loop8->PlayEnd(), 80u);
  EXPECT_EQ(loop8->DefaultVolume(), 40);
  EXPECT_EQ(loop8->C2Speed(), 7'894);
  // The division uses the rounded speed: 34,254,848 / 7,894 gives 4,339 with the remainder
  // dropped.
  EXPECT_EQ(loop8->PeriodScale(), 34'254'848u / 7'894);
  EXPECT_EQ(loop8->LoopKind(), kForwardLoop);
  EXPECT_EQ(loop8->SampleWidth(), kEightBit);
  EXPECT_EQ(loop8->SampleMuted(), 0);
  EXPECT_EQ(loop8->DefaultPan(), 0x30);
  // -1 is octave -1, semitone 11: the nibbles F and B.
  EXPECT_EQ(loop8->RelativeNote(), 0xFB);

  const auto word16 = SampleRecordAt(0, 1);
  ASSERT_TRUE(word16);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(word16->bytes().data())), "word16");
  // After 81 bytes of the first sample, rounded up to even.
  EXPECT_EQ(word16->CardAddress(), 82u);
  EXPECT_EQ(word16->Length(), 100u);
  EXPECT_EQ(word16->LoopStart(), 10u);
  EXPECT_EQ(word16->PlayEnd(), 50u);
  EXPECT_EQ(word16->C2Speed(), 8'856);
  EXPECT_EQ(word16->LoopKind(), kPingPongLoop);
  EXPECT_EQ(word16->SampleWidth(), kSixteenBit);
  EXPECT_EQ(word16->RelativeNote(), 0x11);
  // The first sample takes 82 bytes and the second 50 plus a two-byte guard point, together 134.
  EXPECT_EQ(Song.BankUsage, (std::array<std::uint32_t, 4>{134, 0, 0, 0}));

  const auto silent = InstrumentRecordAt(1);
  ASSERT_TRUE(silent);
  EXPECT_EQ(silent->size(), 31u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(silent->data())), "silent");
  EXPECT_EQ((*silent)[29], kXmInstrument);
  EXPECT_EQ((*silent)[30], 0);
  EXPECT_FALSE(InstrumentExtensionAt(1));

  // Decoded data up to PlayEnd, then the guard bytes: the 8-bit loop's
  // start byte; the 16-bit ping-pong sample's last point.
  std::vector<std::uint8_t> expected(xm.instruments[0].samples[0].data.begin(),
                                     xm.instruments[0].samples[0].data.begin() + 80);
  // The byte after a forward loop repeats the loop's first byte, here data[20].
  expected.push_back(xm.instruments[0].samples[0].data[20]);
  EXPECT_EQ(Dram(0, 81), expected);
  const std::vector<std::uint8_t>& words = xm.instruments[0].samples[1].data;
  expected.assign(words.begin(), words.begin() + 50);
  // A 16-bit guard is a whole point of two bytes. For ping-pong it repeats the last point played,
  // bytes 48 and 49, and not the loop start.
  expected.push_back(words[48]);
  expected.push_back(words[49]);
  EXPECT_EQ(Dram(82, 52), expected);
}

TEST_F(XmLoaderTest, VersionsBelow0104GiveFiveBeforeAnythingIsTaken) {
  for (const std::uint16_t version : {std::uint16_t{0x0102}, std::uint16_t{0x0103}, std::uint16_t{0x0000}}) {
    XmFile xm = testing::SmallXm();
    xm.version = version;
    EXPECT_EQ(Load(xm), kXmVersionTooOld) << version;
    // A refused version must leave no block held and no size set, so the check has to come before
    // any memory is taken.
    EXPECT_FALSE(PatternBlock.held());
    EXPECT_FALSE(InstrumentBlock.held());
    EXPECT_EQ(Song.ModuleSize, 0u);
  }
  XmFile newer = testing::SmallXm();
  newer.version = 0x0105;
  EXPECT_EQ(Load(newer), kLoaded);
}

TEST_F(XmLoaderTest, CountsPastTheModelsLimitsGiveFour) {
  struct Case {
    const char* what;
    void (*change)(XmFile&);
    std::uint8_t result;
  };
  // Most cases change only a declared count and leave the content alone. 257 patterns are
  // announced with three in the file, and the result is still kUnknownFormat rather than a read
  // error, so the limit is tested before the patterns are read. Song length 256 loads because the
  // order table is zero-filled after its four entries.
  const Case cases[] = {
      {"32 channels", [](XmFile& xm) { xm.channels = 32; }, kLoaded},
      {"33 channels", [](XmFile& xm) { xm.channels = 33; }, kUnknownFormat},
      {"65535 channels", [](XmFile& xm) { xm.channels = 0xFFFF; }, kUnknownFormat},
      {"song length 256", [](XmFile& xm) { xm.song_length = 256; }, kLoaded},
      {"song length 257", [](XmFile& xm) { xm.song_length = 257; }, kUnknownFormat},
      {"257 patterns", [](XmFile& xm) { xm.pattern_count = 257; }, kUnknownFormat},
      {"129 instruments", [](XmFile& xm) { xm.instrument_count = 129; }, kUnknownFormat},
      {"17 samples", [](XmFile& xm) { xm.instruments[1].sample_count = 17; }, kUnknownFormat},
      {"FFFFh samples", [](XmFile& xm) { xm.instruments[0].sample_count = 0xFFFF; }, kUnknownFormat},
  };
  for (const Case& c : cases) {
    XmFile xm = testing::SmallXm();
    c.change(xm);
    EXPECT_EQ(Load(xm), c.result) << c.what;
    if (c.result != kLoaded) {
      EXPECT_EQ(Song.ModuleSize, 0u) << c.what;
    }
  }
}

TEST_F(XmLoaderTest, SixteenSamplesInOneInstrument) {
  std::vector<XmSample> samples;
  // Each sample has its own length and its own data, so a record that points at a neighbour's data
  // fails the comparison below.
  for (std::uint8_t s = 0; s < 16; ++s) samples.push_back(Sample8(Pattern(10 + s, s)));
  const XmFile xm = WithSamples(samples);
  ASSERT_EQ(Load(xm), kLoaded);
  EXPECT_EQ(InstrumentSampleCount(0), 16);
  // 31 + 136 + 16 x 55 = 1,047 bytes for the largest number of samples an instrument may have.
  EXPECT_EQ(Song.InstrumentBytes, 31u + 136 + 16 * 55);
  for (std::uint8_t s = 0; s < 16; ++s) {
    const auto sample = SampleRecordAt(0, s);
    ASSERT_TRUE(sample);
    EXPECT_EQ(Dram(sample->CardAddress(), sample->PlayEnd()), samples[s].data) << int{s};
  }
}

TEST_F(XmLoaderTest, RestartAtOrPastTheSongLengthBecomesZero) {
  struct Case {
    std::uint16_t restart;
    std::uint16_t expected;
  };
  // The song has four orders, so 3 is the last valid restart and 4 the first that falls back to 0.
  for (const Case& c : {Case{0, 0}, Case{3, 3}, Case{4, 0}, Case{255, 0}, Case{0xFFFF, 0}}) {
    XmFile xm = testing::SmallXm();
    xm.restart = c.restart;
    ASSERT_EQ(Load(xm), kLoaded);
    EXPECT_EQ(Song.RestartOrder, c.expected) << c.restart;
  }
}

TEST_F(XmLoaderTest, FlagsAndPatternCountFromTheSongsOrders) {
  XmFile xm = testing::SmallXm();
  xm.flags = 0;
  // Orders past the song length do not count; pattern 2 is then not kept.
  xm.orders = {1, 0, 2};
  // Length 2 leaves orders 1 and 0 in the song. The highest pattern used is 1, so the count is 2,
  // and the third entry is cleared although the file holds a 2 there.
  xm.song_length = 2;
  ASSERT_EQ(Load(xm), kLoaded);
  EXPECT_EQ(Song.LinearFrequencies, 0);
  EXPECT_EQ(Song.PatternCount, 2);
  EXPECT_EQ(Song.OrderList[2], 0);
  EXPECT_EQ(PatternLastRow[2], 31);
  XmFile unused = testing::SmallXm();
  unused.orders = {0};
  ASSERT_EQ(Load(unused), kLoaded);
  // Pattern 1 is read (its rows are known) but not stored.
  EXPECT_EQ(Song.PatternCount, 1);
  EXPECT_EQ(PatternTable[1], kNoPatternData);
  EXPECT_EQ(PatternLastRow[1], 255);
  // Only pattern 0 takes up memory, 25 bytes; the other two have known row counts but no stored
  // data.
  EXPECT_EQ(Song.PatternBytes, 25u);
}

TEST_F(XmLoaderTest, PatternBytesStartAtZeroWithoutPatterns) {
  // The S3M load leaves a pattern size that is not zero. Without it, a loader that forgets to
  // reset the value would still pass.
  ASSERT_EQ(LoadBytes(testing::SmallS3m().Build()), kLoaded);
  ASSERT_NE(Song.PatternBytes, 0u);
  XmFile xm = testing::SmallXm();
  xm.patterns.clear();
  xm.orders = {};
  ASSERT_EQ(Load(xm), kLoaded);
  EXPECT_EQ(Song.PatternBytes, 0u);
  EXPECT_EQ(Song.PlayedChannelCount, 0);
  EXPECT_EQ(Song.PatternCount, 0);
}

TEST_F(XmLoaderTest, HeaderSizesAreCheckedAndTheirTailsSkipped) {
  struct Case {
    const char* what;
    void (*change)(XmFile&);
    std::uint8_t result;
  };
  // The lower limits are 9 for a pattern, 29 for an instrument without samples, 241 for one with
  // samples and 40 for a sample. 241 is where the fade-out word at 239 ends, so 240 cuts it in
  // half. Larger sizes are accepted, and their extra bytes must be stepped over.
  const Case cases[] = {
      {"pattern header 8", [](XmFile& xm) { xm.patterns[0].header_length = 8; }, kReadFailed},
      {"pattern header 0", [](XmFile& xm) { xm.patterns[1].header_length = 0; }, kReadFailed},
      {"pattern header 40", [](XmFile& xm) { xm.patterns[0].header_length = 40; }, kLoaded},
      {"instrument header 28", [](XmFile& xm) { xm.instruments[1].header_size = 28; }, kReadFailed},
      {"instrument header 29", [](XmFile& xm) { xm.instruments[1].header_size = 29; }, kLoaded},
      {"instrument header 240", [](XmFile& xm) { xm.instruments[0].header_size = 240; }, kReadFailed},
      {"instrument header 241", [](XmFile& xm) { xm.instruments[0].header_size = 241; }, kLoaded},
      {"instrument header 2000", [](XmFile& xm) { xm.instruments[0].header_size = 2'000; }, kLoaded},
      {"instrument header 0", [](XmFile& xm) { xm.instruments[0].header_size = 0; }, kReadFailed},
      {"sample header 39", [](XmFile& xm) { xm.instruments[0].sample_header_size = 39; }, kReadFailed},
      {"sample header 64", [](XmFile& xm) { xm.instruments[0].sample_header_size = 64; }, kLoaded},
      // Only the low 16 bits count.
      {"sample header 1 0028h", [](XmFile& xm) { xm.instruments[0].sample_header_size = 0x1'0028; }, kLoaded},
      // An instrument without samples never reads its sample header size.
      {"sample header 0 without samples", [](XmFile& xm) { xm.instruments[1].sample_header_size = 0; }, kLoaded},
      {"module header 300", [](XmFile& xm) { xm.header_size = 300; }, kLoaded},
  };
  for (const Case& c : cases) {
    XmFile xm = testing::SmallXm();
    c.change(xm);
    ASSERT_EQ(Load(xm), c.result) << c.what;
    if (c.result != kLoaded) {
      EXPECT_EQ(Song.ModuleSize, 0u) << c.what;
      continue;
    }
    // Everything after the longer header is found where it is.
    EXPECT_EQ(Song.ModuleSize, xm.end_of_data) << c.what;
    // These reads cover what lies behind each of the headers: both patterns, the extension, the
    // last sample's name and the decoded data. A tail skipped by the wrong amount would disturb at
    // least one of them.
    EXPECT_EQ(Row(0, 0)[0], (RowCell{0x40, 0, kSetSpeed, 3, 0x30})) << c.what;
    EXPECT_EQ(Row(1, 255)[0].note, 0x7B) << c.what;
    EXPECT_EQ((*InstrumentExtensionAt(0))[extension_field::kVolumeEnvelopePoints], 3) << c.what;
    EXPECT_EQ(ReadLe16(*InstrumentExtensionAt(0), extension_field::kVolumeFadeOut), 0x0400) << c.what;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(SampleRecordAt(0, 1)->bytes().data())), "word16") << c.what;
    EXPECT_EQ(Dram(0, 80), std::vector<std::uint8_t>(xm.instruments[0].samples[0].data.begin(),
                                                     xm.instruments[0].samples[0].data.begin() + 80))
        << c.what;
  }
}

TEST_F(XmLoaderTest, EnvelopePointCountsAreClampedToTwelve) {
  // The file holds three and two points whatever the count says. The loader keeps any count up to
  // 12, even 0, and does not compare it with the points present.
  for (const auto& [count, kept] : {std::pair{12, 12}, std::pair{13, 12}, std::pair{255, 12}, std::pair{0, 0}}) {
    XmFile xm = testing::SmallXm();
    xm.instruments[0].volume_envelope.point_count = static_cast<std::uint8_t>(count);
    xm.instruments[0].pan_envelope.point_count = static_cast<std::uint8_t>(count);
    ASSERT_EQ(Load(xm), kLoaded);
    EXPECT_EQ((*InstrumentExtensionAt(0))[extension_field::kVolumeEnvelopePoints], kept) << count;
    EXPECT_EQ((*InstrumentExtensionAt(0))[extension_field::kPanEnvelopePoints], kept) << count;
  }
}

TEST_F(XmLoaderTest, KeyMapNibblesAndTwelveEnvelopePoints) {
  XmFile xm = testing::SmallXm();
  // The values differ in the nibble that must be dropped: F0h gives high nibble 0, which together
  // with the 1 from the even note makes 01h.
  for (std::size_t n = 0; n < 96; ++n) xm.instruments[0].key_map[n] = static_cast<std::uint8_t>(n % 2 == 0 ? 1 : 0xF0);
  xm.instruments[0].volume_envelope.points.clear();
  // The values 140h to 14Bh do not fit a byte, so the test shows that the low byte is kept rather
  // than a limit applied.
  for (std::uint16_t p = 0; p < 12; ++p) xm.instruments[0].volume_envelope.points.push_back({p * 3u, 0x140u + p});
  ASSERT_EQ(Load(xm), kLoaded);
  const auto extension = *InstrumentExtensionAt(0);
  // Low nibble from note 2k, high nibble from the low nibble of note 2k + 1.
  for (std::size_t k = 0; k < 48; ++k) EXPECT_EQ(extension[k], 0x01) << k;
  for (std::uint16_t p = 0; p < 12; ++p) {
    EXPECT_EQ(ReadLe16(extension, extension_field::kVolumeEnvelopeX + 2u * p), p * 3u);
    EXPECT_EQ(extension[extension_field::kVolumeEnvelopeY + p], 0x40 + p) << "the low byte";
  }
}

TEST_F(XmLoaderTest, FineTunesVolumesAndRelativeNotes) {
  struct Case {
    std::int8_t fine_tune;
    std::uint16_t c2_speed;
  };
  // The speed is 8,363 x 2^(fine tune / 1,536), rounded: 128 steps make a semitone and 1,536 an
  // octave. -128 gives 7,893.6, stored as 7,894.
  for (const Case& c : {Case{-128, 7'894}, Case{0, 8'363}, Case{127, 8'856}, Case{-1, 8'359}, Case{16, 8'424}}) {
    XmSample sample = Sample8(Pattern(8));
    sample.fine_tune = c.fine_tune;
    ASSERT_EQ(Load(WithSamples({sample})), kLoaded);
    EXPECT_EQ(SampleRecordAt(0, 0)->C2Speed(), c.c2_speed) << int{c.fine_tune};
    EXPECT_EQ(SampleRecordAt(0, 0)->PeriodScale(), 34'254'848u / c.c2_speed) << int{c.fine_tune};
  }
  struct NoteCase {
    std::int8_t relative;
    std::uint8_t note;
  };
  // The octave is rounded down, so the semitone is never negative. -13 is -2 x 12 + 11, nibbles E
  // and B. Octaves outside -8 to 7 wrap in their four bits: -128 is -11 x 12 + 4, and -11 becomes
  // 5, giving 54h.
  for (const NoteCase& c : {NoteCase{0, 0x00}, NoteCase{-1, 0xFB}, NoteCase{-12, 0xF0}, NoteCase{13, 0x11},
                            NoteCase{-13, 0xEB}, NoteCase{11, 0x0B}, NoteCase{-128, 0x54}, NoteCase{127, 0xA7}}) {
    XmSample sample = Sample8(Pattern(8));
    sample.relative_note = c.relative;
    ASSERT_EQ(Load(WithSamples({sample})), kLoaded);
    EXPECT_EQ(SampleRecordAt(0, 0)->RelativeNote(), c.note) << int{c.relative};
  }
  for (const auto& [volume, kept] : {std::pair{64, 64}, std::pair{65, 64}, std::pair{255, 64}, std::pair{0, 0}}) {
    XmSample sample = Sample8(Pattern(8));
    sample.volume = static_cast<std::uint8_t>(volume);
    ASSERT_EQ(Load(WithSamples({sample})), kLoaded);
    EXPECT_EQ(SampleRecordAt(0, 0)->DefaultVolume(), kept) << volume;
  }
}

TEST_F(XmLoaderTest, LoopKindsAndPlayEnd) {
  struct Case {
    bool sixteen_bit;
    std::uint8_t type;
    std::uint32_t loop_start;
    std::uint32_t loop_length;
    std::uint8_t loop_kind;
    std::uint32_t stored_start;
    std::uint32_t play_end;
  };
  // A loop needs a type, a length and a start inside the sample; otherwise the sample plays to its
  // end. An end past the data is cut, so 10 + 91 becomes 100. The start FFFFFFF0h plus 20h would
  // wrap to 10h in 32 bits and must not pass for a valid end. An unusable start is still stored as
  // it was given.
  const Case cases[] = {
      {false, 1, 10, 0, kNoLoop, 10, 100},       {false, 1, 10, 50, kForwardLoop, 10, 60},
      {false, 2, 10, 50, kPingPongLoop, 10, 60}, {false, 3, 10, 50, 3, 10, 60},
      {false, 0, 10, 50, kNoLoop, 10, 100},      {false, 1, 10, 91, kForwardLoop, 10, 100},
      {false, 1, 100, 10, kNoLoop, 100, 100},    {false, 1, 0xFFFF'FFF0u, 0x20, kNoLoop, 0xFFFF'FFF0u, 100},
      // 16-bit: bytes, two to a point; odd counts are taken down to even.
      {true, 1, 10, 40, kForwardLoop, 10, 50},   {true, 1, 11, 40, kForwardLoop, 10, 50},
      {true, 1, 10, 41, kForwardLoop, 10, 50},   {true, 1, 0, 101, kForwardLoop, 0, 100},
  };
  for (const Case& c : cases) {
    XmSample sample = c.sixteen_bit ? Sample16(Pattern(100)) : Sample8(Pattern(100));
    sample.loop_type = c.type;
    sample.loop_start = c.loop_start;
    sample.loop_length = c.loop_length;
    ASSERT_EQ(Load(WithSamples({sample})), kLoaded);
    const auto record = SampleRecordAt(0, 0);
    EXPECT_EQ(record->LoopKind(), c.loop_kind) << c.loop_start << " " << c.loop_length;
    EXPECT_EQ(record->LoopStart(), c.stored_start) << c.loop_start << " " << c.loop_length;
    EXPECT_EQ(record->PlayEnd(), c.play_end) << c.loop_start << " " << c.loop_length;
  }
  // An odd 16-bit length is read whole from the file and kept even.
  XmSample odd = Sample16(Pattern(101));
  XmSample after = Sample8(Pattern(20, 7));
  const XmFile xm = WithSamples({odd, after});
  ASSERT_EQ(Load(xm), kLoaded);
  EXPECT_EQ(SampleRecordAt(0, 0)->Length(), 100u);
  // The second sample decodes correctly only if all 101 bytes of the first were taken from the
  // file. Skipping just the 100 that are kept would start it one byte early.
  EXPECT_EQ(Dram(SampleRecordAt(0, 1)->CardAddress(), 20), after.data);
}

TEST_F(XmLoaderTest, DataPastPlayEndIsReadButNotUploaded) {
  XmSample sample = Sample8(Pattern(200));
  sample.loop_type = 1;
  sample.loop_start = 50;
  sample.loop_length = 50;
  XmSample next = Sample8(Pattern(30, 3));
  const XmFile xm = WithSamples({sample, next});
  ASSERT_EQ(Load(xm), kLoaded);
  EXPECT_EQ(SampleRecordAt(0, 0)->PlayEnd(), 100u);
  // The next sample follows the 101 bytes (rounded to 102) at once.
  EXPECT_EQ(SampleRecordAt(0, 1)->CardAddress(), 102u);
  EXPECT_EQ(Dram(102, 30), next.data);
  // All 200 bytes of the first sample count towards the size, though only 100 of them reach the
  // card.
  EXPECT_EQ(Song.ModuleSize, xm.end_of_data);
}

TEST_F(XmLoaderTest, DeltaDecodingRunsAcrossThe64KPiecesOfA70000ByteSample) {
  // 70,000 bytes are more than one 64K piece. Each value depends on the sum of all differences
  // before it, so a sum that restarted at byte 65,536 would spoil everything after it.
  const std::vector<std::uint8_t> plain = Pattern(70'000, 5);
  const XmFile xm8 = WithSamples({Sample8(plain)});
  ASSERT_EQ(Load(xm8), kLoaded);
  EXPECT_EQ(SampleRecordAt(0, 0)->PlayEnd(), 70'000u);
  EXPECT_EQ(Dram(0, 70'000), plain);
  // Without a loop, the guard byte repeats the last byte played.
  EXPECT_EQ(Dram(70'000, 1), std::vector<std::uint8_t>{plain.back()});

  const XmFile xm16 = WithSamples({Sample16(plain)});
  ASSERT_EQ(Load(xm16), kLoaded);
  EXPECT_EQ(SampleRecordAt(0, 0)->SampleWidth(), kSixteenBit);
  EXPECT_EQ(Dram(0, 70'000), plain);
  EXPECT_EQ(Song.ModuleSize, xm16.end_of_data);
}

TEST_F(XmLoaderTest, ASixteenBitSampleThatFitsNoBankIsNarrowedToItsHighBytes) {
  // Two 400,000-byte 8-bit samples leave 124,286 bytes in banks 1 and 3
  // and nothing in 0 and 2: 100,002 bytes of one bank are there, 130,002
  // are not.
  for (const std::uint32_t length : {std::uint32_t{100'000}, std::uint32_t{130'000}}) {
    const std::vector<std::uint8_t> words = Pattern(length, 9);
    const XmFile xm = WithSamples({Sample8(Pattern(400'000, 1)), Sample8(Pattern(400'000, 2)), Sample16(words)});
    ASSERT_EQ(Load(xm), kLoaded) << length;
    EXPECT_EQ(SampleRecordAt(0, 0)->CardAddress(), 0u);
    // Each 8-bit sample takes 400,002 bytes with its guard and the rounding, and runs from one
    // bank into the next: all of bank 0 and 137,858 bytes of bank 1. The second one does the same
    // from bank 2.
    EXPECT_EQ(SampleRecordAt(0, 1)->CardAddress(), 2u * 262'144);
    const auto sample = SampleRecordAt(0, 2);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->CardAddress(), 262'144u + 137'858u) << length;
    if (length == 100'000) {
      EXPECT_EQ(sample->SampleWidth(), kSixteenBit);
      EXPECT_EQ(sample->PlayEnd(), 100'000u);
      EXPECT_EQ(Dram(sample->CardAddress(), length), words);
      continue;
    }
    EXPECT_EQ(sample->SampleWidth(), kSixteenBitAsEight);
    // The stored length is that of the narrowed data, so the record describes what is on the card
    // and not what the file held.
    EXPECT_EQ(sample->Length(), 65'000u);
    EXPECT_EQ(sample->PlayEnd(), 65'000u);
    std::vector<std::uint8_t> high;
    // Words are stored low byte first, so the high bytes are at the odd positions.
    for (std::size_t i = 1; i < words.size(); i += 2) high.push_back(words[i]);
    std::vector<std::uint8_t> expected = high;
    expected.push_back(high.back());
    EXPECT_EQ(Dram(sample->CardAddress(), 65'001), expected);
    // 65,000 bytes and one guard byte, rounded up to even.
    EXPECT_EQ(Song.BankUsage[1], 137'858u + 65'002u);
  }
}

TEST_F(XmLoaderTest, TheExample100000ByteSixteenBitSampleBecomes50000HighBytes) {
  // Four 16-bit samples of 200,000 bytes fill each bank to 200,002 (16-bit
  // data never runs on into the next bank): no bank has 100,002 bytes left.
  const std::vector<std::uint8_t> words = Pattern(100'000, 4);
  const XmFile xm = WithSamples({Sample16(Pattern(200'000, 1)), Sample16(Pattern(200'000, 2)),
                                 Sample16(Pattern(200'000, 3)), Sample16(Pattern(200'000, 5)), Sample16(words)});
  ASSERT_EQ(Load(xm), kLoaded);
  for (std::uint8_t s = 0; s < 4; ++s) EXPECT_EQ(SampleRecordAt(0, s)->CardAddress(), s * 262'144u) << int{s};
  const auto sample = SampleRecordAt(0, 4);
  EXPECT_EQ(sample->SampleWidth(), kSixteenBitAsEight);
  EXPECT_EQ(sample->PlayEnd(), 50'000u);
  EXPECT_EQ(sample->Length(), 50'000u);
  // Bank 0 has 262,144 - 200,002 = 62,142 bytes left: too few for 100,002, but enough for the
  // 50,002 that the narrowed sample takes. That makes 250,004 in use.
  EXPECT_EQ(sample->CardAddress(), 200'002u);
  std::vector<std::uint8_t> high;
  for (std::size_t i = 1; i < words.size(); i += 2) high.push_back(words[i]);
  EXPECT_EQ(Dram(sample->CardAddress(), 50'000), high);
  EXPECT_EQ(Song.BankUsage, (std::array<std::uint32_t, 4>{250'004, 200'002, 200'002, 200'002}));
}

TEST_F(XmLoaderTest, APackedPatternShorterThanItsRowsLeavesTheRestEmpty) {
  XmFile xm = testing::SmallXm();
  xm.patterns[0].rows = 64;
  // Cut inside the fourth row's notes.
  xm.patterns[0].data.resize(xm.patterns[0].data.size() - 4);
  ASSERT_EQ(Load(xm), kLoaded);
  EXPECT_EQ(PatternLastRow[0], 63);
  EXPECT_EQ(Row(0, 0)[0], (RowCell{0x40, 0, kSetSpeed, 3, 0x30}));
  // Starts at row 4, as row 3 still holds what came before the cut.
  for (std::uint16_t r = 4; r < 64; ++r) {
    for (const RowCell& cell : Row(0, r)) EXPECT_TRUE(cell.IsEmpty()) << r;
  }
}

TEST_F(XmLoaderTest, RowCountsWrapToEightBits) {
  // 0 rows is 256 as the 8-bit last row; more than 256 keeps the low bits.
  for (const auto& [rows, last] : {std::pair{1, 0}, std::pair{0, 255}, std::pair{257, 0}, std::pair{300, 43}}) {
    XmFile xm = testing::SmallXm();
    xm.patterns[0].rows = static_cast<std::uint16_t>(rows);
    ASSERT_EQ(Load(xm), kLoaded) << rows;
    EXPECT_EQ(PatternLastRow[0], last) << rows;
  }
}

TEST_F(XmLoaderTest, OnlyTheChannelsWithDataArePlayed) {
  XmFile xm;
  xm.channels = 32;
  xm.orders = {0};
  XmPattern pattern;
  std::vector<std::vector<XmNote>> rows(64);
  rows[10].resize(8);
  // One note in the eighth channel sets the played count to 8: the empty channels below it count,
  // and the 24 above it do not.
  rows[10][7] = XmNote{49, 1, {}, {}, {}};
  pattern.data = PackXmNotes(rows, 32);
  xm.patterns = {pattern};
  ASSERT_EQ(Load(xm), kLoaded);
  EXPECT_EQ(Song.StoredChannelCount, 32);
  EXPECT_EQ(Song.PlayedChannelCount, 8);
  EXPECT_EQ(Row(0, 10)[7].note, 0x40);
}

TEST_F(XmLoaderTest, SpeedOnlyOptionTurnsF20IntoSetSpeed) {
  XmFile xm = testing::SmallXm();
  xm.patterns[0].data = PackXmNotes({{XmNote{{}, {}, {}, 0x0F, 0x20}}}, 4);
  ASSERT_EQ(Load(xm), kLoaded);
  EXPECT_EQ(Row(0, 0)[0].command, kSetTempo);
  // Must be set before the load, because the commands are converted while the patterns are read
  // and not when they are played.
  SetModSpeedOnly(1);
  ASSERT_EQ(Load(xm), kLoaded);
  EXPECT_EQ(Row(0, 0)[0].command, kSetSpeed);
}

TEST_F(XmLoaderTest, WithoutInstrumentsTheSizeIsMeasuredAfterThePatterns) {
  XmFile xm = testing::SmallXm();
  xm.instruments.clear();
  ASSERT_EQ(Load(xm), kLoaded);
  EXPECT_EQ(Song.InstrumentCount, 0);
  EXPECT_EQ(Song.InstrumentBytes, 0u);
  // With no sample data to end on, the size has to come from the position after the last pattern.
  EXPECT_EQ(Song.ModuleSize, xm.end_of_data);
}

TEST_F(XmLoaderTest, ModuleSizeIsTheSameAtAStartOffset) {
  const XmFile xm = testing::SmallXm();
  std::vector<std::uint8_t> bytes(1'000, 0x11);
  const std::vector<std::uint8_t> module = xm.Build();
  bytes.insert(bytes.end(), module.begin(), module.end());
  ASSERT_EQ(LoadBytes(bytes, 1'000), kLoaded);
  // The 1,000 bytes in front must not be counted: the size is measured from the module's start and
  // not from the start of the file.
  EXPECT_EQ(Song.ModuleSize, xm.end_of_data);
}

TEST_F(XmLoaderTest, FilesCutShortGiveTwo) {
  XmFile xm = testing::SmallXm();
  // Enough sample data that the file is longer than its first 1,084 bytes.
  xm.instruments[0].samples[0].data = Pattern(2'000);
  const std::vector<std::uint8_t> whole = xm.Build();
  ASSERT_EQ(LoadBytes(whole), kLoaded);
  // The cuts fall in different parts: 500 and 1,084 inside the second pattern, 1,500 inside the
  // first instrument's header, and the last one takes just the final byte of the last sample.
  for (const std::size_t size : {std::size_t{500}, std::size_t{1'084}, std::size_t{1'500}, whole.size() - 1}) {
    std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    // The 500-byte cut is filled with zeros to 1,084, so the file still has the bytes that are
    // read first. The longer cuts keep their exact size.
    cut.resize(std::max<std::size_t>(size, 1'084), 0);
    if (size >= 1'084) cut.resize(size);
    EXPECT_EQ(LoadBytes(cut), kReadFailed) << size;
    EXPECT_EQ(Song.ModuleSize, 0u);
    // A failed load must give back what it had taken by then, even when it fails at the last byte.
    EXPECT_FALSE(PatternBlock.held());
    EXPECT_FALSE(InstrumentBlock.held());
  }
  // Lengths that point past the end of the file.
  XmFile long_sample = testing::SmallXm();
  // The declared length is changed but the data is not, so the loader meets the end of the file
  // while reading the sample.
  long_sample.instruments[0].samples[1].length = 0xFFFF'FFFFu;
  EXPECT_EQ(Load(long_sample), kReadFailed);
  XmFile far_patterns = testing::SmallXm();
  // Added to the 60 bytes of the preamble, this size would wrap to a small position in 32 bits.
  // The load has to fail rather than read patterns from there.
  far_patterns.header_size = 0xFFFF'FFF0u;
  EXPECT_EQ(Load(far_patterns), kReadFailed);
  XmFile long_header = testing::SmallXm();
  long_header.instruments[1].header_size = 0x7FFF'0000u;
  EXPECT_EQ(Load(long_header), kReadFailed);
}

TEST_F(XmLoaderTest, PatternsPastTheMemoryLimitGiveThree) {
  XmFile xm = testing::SmallXm();
  // The patterns need 25 + 261 = 286 bytes, so a limit of 100 stops the load before any instrument
  // is stored.
  SetSongDataLimit(100);
  EXPECT_EQ(Load(xm), kOutOfMemory);
  EXPECT_EQ(Song.ModuleSize, 0u);
  EXPECT_FALSE(PatternBlock.held());
  // Records past it, too.
  SetSongDataLimit(300 + 30);
  // 330 is enough for the 286 pattern bytes but leaves 44 for records that need 308, so this load
  // fails at a later stage.
  EXPECT_EQ(Load(xm), kOutOfMemory);
}

TEST_F(XmLoaderTest, DmaUploadOfEightAndSixteenBitData) {
  SetCardDma(1);
  XmSample a = Sample8(Pattern(33, 1));
  XmSample b = Sample16(Pattern(70'000, 2));
  XmSample c = Sample8(Pattern(5, 3));
  const XmFile xm = WithSamples({a, b, c});
  WriteFile("song.xm", xm.Build());
  // The last argument asks for the DMA upload, while the other tests pass 0 through LoadBytes.
  ASSERT_EQ(LoadModule("song.xm", 0, 1), kLoaded);
  EXPECT_EQ(SampleRecordAt(0, 0)->CardAddress(), 0u);
  EXPECT_EQ(SampleRecordAt(0, 1)->CardAddress(), 64u);
  // With DMA, each sample starts on a multiple of 32. The first takes 33 bytes and a guard, 34,
  // and so ends at 64; the second takes 70,002, which rounds up to 70,016.
  EXPECT_EQ(SampleRecordAt(0, 2)->CardAddress(), 64u + 70'016u);
  EXPECT_EQ(Dram(0, 33), a.data);
  EXPECT_EQ(Dram(64, 70'000), b.data);
  EXPECT_EQ(Dram(64 + 70'016, 5), c.data);
}

}  // namespace
}  // namespace prism::player
