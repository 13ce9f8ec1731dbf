// The show's module against the structure the show depends on: 7 channels
// panned left and right in turn, 6 unsigned 8-bit samples, 7 patterns of 64
// rows, 14 order positions, the speeds, and nothing a MOD detector would
// take for its signature.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "music/compose.h"
#include "music/s3m_writer.h"
#include "music_s3m_reading.h"

namespace prism::artgen {
namespace {

using testing::ReadCell;
using testing::ReadModule;
using testing::ReadS3m;

// The module is composed and read back once for the whole suite, and the tests share both results
// through const accessors, so no test can alter what a later one sees. The raw bytes serve the
// checks on offsets and file size; the parsed form serves those on fields and cells.
class ShowModule : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The bytes must exist before the next line, which parses them.
    bytes_ = new std::vector<std::uint8_t>(ComposeShowModule());
    module_ = new ReadModule(ReadS3m(*bytes_));
  }
  static void TearDownTestSuite() {
    delete module_;
    delete bytes_;
  }
  // A fatal failure here keeps the test body from running. The reader stops at its first error and
  // leaves the sample and pattern lists short, so later checks would report misleading
  // differences.
  void SetUp() override { ASSERT_EQ(module_->error, ""); }

  static const std::vector<std::uint8_t>& bytes() { return *bytes_; }
  static const ReadModule& module() { return *module_; }

 private:
  static inline std::vector<std::uint8_t>* bytes_ = nullptr;
  static inline ReadModule* module_ = nullptr;
};

TEST_F(ShowModule, HeaderDescribesAStereoScreamTracker3Song) {
  const ReadModule& m = module();
  EXPECT_EQ(m.signature, "SCRM");
  EXPECT_EQ(m.eof_marker, 0x1A);
  EXPECT_EQ(m.file_type, 16);
  EXPECT_EQ(m.instrument_count, 6);
  EXPECT_EQ(m.pattern_count, 7);
  EXPECT_EQ(m.global_volume, 64);
  EXPECT_EQ(m.initial_speed, 6);
  EXPECT_EQ(m.initial_tempo, 125);
  EXPECT_EQ(m.sample_format, 2) << "unsigned sample data";
  // Only the top bit is tested; the mixing volume in the lower seven bits is left open, so the
  // module can be re-levelled without touching this test.
  EXPECT_NE(m.master_volume & 0x80, 0) << "stereo flag";
  EXPECT_EQ(m.default_pan_marker, 0xFC) << "a pan table places the channels";
  EXPECT_EQ(m.flags & 0x10, 0) << "no Amiga limits";
  EXPECT_FALSE(m.title.empty());
}

TEST_F(ShowModule, SevenChannelsAlternateLeftAndRight) {
  // Values 0 to 7 are left channels and 8 to 15 right ones, so bit 3 tells the side. Channel 3
  // holds 9 = 8 + 1: the second right channel, as an odd index requires.
  const std::uint8_t expected[7] = {0, 8, 1, 9, 2, 10, 3};
  for (int c = 0; c < testing::kChannelSlots; ++c) {
    std::uint8_t setting = module().channel_settings[static_cast<std::size_t>(c)];
    if (c < 7) {
      EXPECT_EQ(setting, expected[c]) << "channel " << c;
      EXPECT_EQ((setting & 8) != 0, c % 2 == 1) << "channel " << c << " side";
    } else {
      // FFh marks an unused slot. An eighth channel in use would change the stored channel count
      // the player gets.
      EXPECT_EQ(setting, 0xFF) << "channel " << c;
    }
  }
}

TEST_F(ShowModule, OrderListHoldsFourteenPositionsAndTheEndMarker) {
  const ReadModule& m = module();
  // Fifteen raw bytes are fourteen positions and the FFh that ends them. Orders() drops FEh skip
  // markers, so the count of 14 below also shows that none is among them.
  ASSERT_EQ(m.order_bytes.size(), 15u);
  EXPECT_EQ(m.order_bytes.back(), 0xFF);
  std::vector<std::uint8_t> orders = m.Orders();
  ASSERT_EQ(orders.size(), 14u);
  // The set drops repeats. With each entry below 7, seven distinct values can only be 0 to 6, so
  // no pattern takes up space unheard.
  std::set<std::uint8_t> used;
  for (std::uint8_t pattern : orders) {
    EXPECT_LT(pattern, 7);
    used.insert(pattern);
  }
  EXPECT_EQ(used.size(), 7u) << "every pattern is played";
}

TEST_F(ShowModule, InstrumentHeadersDescribeUnsignedSamplesInsideTheFile) {
  for (std::size_t i = 0; i < module().samples.size(); ++i) {
    const testing::ReadSample& s = module().samples[i];
    SCOPED_TRACE("instrument " + std::to_string(i + 1) + " " + s.name);
    EXPECT_EQ(s.type, 1) << "sampled instrument";
    EXPECT_EQ(s.tag, "SCRS");
    EXPECT_EQ(s.pack, 0);
    // Bit 0 is the loop flag. The mask leaves the other bits, among them stereo and 16-bit, which
    // must all be zero.
    EXPECT_EQ(s.flags & ~1u, 0u) << "8-bit mono, loop flag only";
    EXPECT_EQ(s.data_offset % 16, 0u);
    EXPECT_GT(s.length, 0u);
    // A length of 65536 is 10000h, whose low 16 bits are zero, so the sample would load as empty.
    EXPECT_LT(s.length, 65536u) << "the loader takes the low 16 bits";
    EXPECT_LE(s.volume, 64);
    EXPECT_GE(s.c2_speed, 4000u);
    EXPECT_LE(s.c2_speed, 44100u);
    EXPECT_FALSE(s.name.empty());
    if (s.Looped()) {
      EXPECT_LT(s.loop_begin, s.loop_end);
      // The loop end is exclusive: a 1000-byte sample looped to its end has loop_end 1000, not
      // 999.
      EXPECT_EQ(s.loop_end, s.length) << "no data after the loop";
    }
  }
}

TEST_F(ShowModule, SampleDataDoesNotOverlapAnythingElse) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (const testing::ReadSample& s : module().samples) spans.emplace_back(s.data_offset, s.data_offset + s.length);
  // After sorting by start, comparing neighbours is enough to find an overlap. Ends are exclusive,
  // so a sample may start exactly where the one before it stops. Without overlaps the last span
  // also reaches furthest, which is why only its end is held against the file size.
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first);
  EXPECT_LE(spans.back().second, bytes().size());
}

TEST_F(ShowModule, PackedPatternsUseOnlyTheSevenChannelsAndValidValues) {
  for (std::size_t p = 0; p < module().patterns.size(); ++p) {
    for (int row = 0; row < testing::kRows; ++row) {
      for (int c = 0; c < testing::kChannelSlots; ++c) {
        const ReadCell& cell = module().patterns[p].rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)];
        if (!cell.present) continue;
        SCOPED_TRACE("pattern " + std::to_string(p) + " row " + std::to_string(row) + " channel " + std::to_string(c));
        EXPECT_LT(c, 7);
        // FFh means no note and FEh a note cut; neither holds a pitch. Other values have the
        // octave in the high nibble and the semitone in the low one: 49h is octave 4, semitone 9.
        // A real note must also name its instrument, since 0 would leave the choice to whatever
        // the channel played before.
        if (cell.note != 0xFF && cell.note != 0xFE) {
          EXPECT_LE(cell.note >> 4, 7) << "octave";
          EXPECT_LE(cell.note & 0x0F, 11) << "semitone";
          EXPECT_GE(cell.instrument, 1);
          EXPECT_LE(cell.instrument, 6);
        }
        // A negative volume means the cell has no volume entry, which differs from an explicit 0
        // that silences the note.
        if (cell.volume >= 0) {
          EXPECT_LE(cell.volume, 64);
        }
      }
    }
  }
}

TEST_F(ShowModule, CommandsAreSpeedVolumeSlideAndVibratoOnly) {
  // No position jump (B) or break, no panning (X, S8x): the order list and
  // the channel settings alone decide the path and the stereo picture.
  const std::set<char> allowed = {'A', 'D', 'H'};
  for (const testing::ReadPattern& pattern : module().patterns) {
    for (const auto& row : pattern.rows) {
      for (const ReadCell& cell : row) {
        if (cell.command != 0) {
          EXPECT_EQ(allowed.count(cell.Letter()), 1u) << "command " << cell.Letter();
        }
      }
    }
  }
}

// Speed commands (A) of one pattern as (row, parameter) pairs.
std::vector<std::pair<int, int>> SpeedCommands(const testing::ReadPattern& pattern) {
  // Rows are scanned in order and channels within each row, so the pairs come out sorted by row. A
  // second speed command in the same row adds a second pair and breaks the comparison in the test
  // below, even if both agree.
  std::vector<std::pair<int, int>> found;
  for (int row = 0; row < testing::kRows; ++row) {
    for (const ReadCell& cell : pattern.rows[static_cast<std::size_t>(row)]) {
      if (cell.Letter() == 'A') found.emplace_back(row, cell.parameter);
    }
  }
  return found;
}

TEST_F(ShowModule, EveryPatternStartsAtSpeedFiveAndOnlyTheLastSlowsDown) {
  std::uint8_t last = module().Orders().back();
  for (std::size_t p = 0; p < module().patterns.size(); ++p) {
    SCOPED_TRACE("pattern " + std::to_string(p));
    // At tempo 125 a tick lasts 2.5 / 125 = 0.02 s, so speed 5 gives 0.1 s a row and 6.4 s for 64
    // rows. Setting it on row 0 overrides the header's speed of 6 from the first row on. In the
    // last pattern, speed 40h from row 12 stretches a row to 64 ticks, or 1.28 s, which holds the
    // closing chord.
    std::vector<std::pair<int, int>> expected = {{0, 5}};
    if (p == last) expected.emplace_back(12, 0x40);
    EXPECT_EQ(SpeedCommands(module().patterns[p]), expected);
  }
  std::vector<std::uint8_t> orders = module().Orders();
  // Were this pattern also used earlier, the slow rows would stall the music in mid-show.
  EXPECT_EQ(std::count(orders.begin(), orders.end(), last), 1) << "the slowing pattern plays once, at the end";
}

TEST_F(ShowModule, NoModSignatureAtOffset1080) {
  // The signature takes bytes 1080 to 1083, so the file must have at least 1084 bytes before they
  // can be read.
  ASSERT_GE(bytes().size(), 1084u);
  const std::uint8_t* b = bytes().data() + 1080;
  auto is_digit = [](std::uint8_t c) { return c >= '0' && c <= '9'; };
  for (const char* tag : {"M.K.", "M!K!", "FLT4", "OCTA"}) EXPECT_NE(std::memcmp(b, tag, 4), 0) << tag;
  // These two forms carry the channel count in the tag: one digit before CHN, as in 6CHN, or two
  // before CH, as in 16CH.
  EXPECT_FALSE(is_digit(b[0]) && b[1] == 'C' && b[2] == 'H' && b[3] == 'N');
  EXPECT_FALSE(is_digit(b[0]) && is_digit(b[1]) && b[2] == 'C' && b[3] == 'H');
}

TEST_F(ShowModule, FillsItsSlotInTheMixedBlockExactly) {
  // 14,544 bytes at offset 0310h of the mixed block; whatever follows the
  // last sample is zero padding.
  ASSERT_EQ(bytes().size(), 14544u);
  // The furthest sample end is searched for over all samples, so the padding check does not depend
  // on the order in which they are stored.
  std::size_t end = 0;
  for (const testing::ReadSample& s : module().samples) end = std::max<std::size_t>(end, s.data_offset + s.length);
  ASSERT_LE(end, bytes().size());
  for (std::size_t i = end; i < bytes().size(); ++i) EXPECT_EQ(bytes()[i], 0) << i;
}

// A second run must match the shared copy byte for byte. A composer that drew on the clock or on
// unseeded random numbers would fail here.
TEST_F(ShowModule, ComposingTwiceGivesTheSameBytes) { EXPECT_EQ(ComposeShowModule(), bytes()); }

}  // namespace
}  // namespace prism::artgen
