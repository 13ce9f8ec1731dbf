// The composer's tools: the phrase notation, its placement into patterns,
// the S3M pattern packing and file layout, and the synthesizer's own sine.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "music/s3m_writer.h"
#include "music/score.h"
#include "music/synth.h"
#include "music_s3m_reading.h"

namespace prism::artgen {
namespace {

// A phrase and the steps it must parse to; each step is a pitch, a length in rows and a volume.
struct ParseCase {
  const char* text;
  std::vector<Step> steps;
};

TEST(PhraseNotation, ReadsNotesHoldsReleasesLengthsAndVolumes) {
  // A step without a length takes that of the step before it, and the first one defaults to 1. In
  // the third phrase the hold inherits 4 from A0 and G7 inherits 2 from the release. The bar and
  // extra spaces yield no step.
  const ParseCase cases[] = {
      {"E5:3", {{Pitch(5, 4), 3, kDefaultVolume}}},
      {"C#4 Bb3:2@40", {{Pitch(4, 1), 1, kDefaultVolume}, {Pitch(3, 10), 2, 40}}},
      {"A0:4 . -:2 | G7", {{Pitch(0, 9), 4, kDefaultVolume}, {kPitchHold, 4, kDefaultVolume},
                           {kPitchRelease, 2, kDefaultVolume}, {Pitch(7, 7), 2, kDefaultVolume}}},
      {"  C4@0  ", {{Pitch(4, 0), 1, 0}}},
  };
  for (const ParseCase& c : cases) {
    EXPECT_TRUE(PhraseIsWellFormed(c.text)) << c.text;
    EXPECT_EQ(ParsePhrase(c.text), c.steps) << c.text;
  }
}

TEST(PhraseNotation, RejectsMalformedSteps) {
  // Lengths run from 1 to 64 and volumes stop at 64. Cb0 would fall below the lowest pitch. In
  // "E5:3 E5:62" both steps are valid alone, but their 65 rows exceed one pattern.
  for (const char* text : {"H5", "E:3", "E5:0", "E5:65", "E5@65", "E5x", "Cb0", "E5:3 E5:62", "E5:", "#5"}) {
    EXPECT_FALSE(PhraseIsWellFormed(text)) << text;
  }
}

TEST(PhraseNotation, CountsRows) {
  // The static_assert also requires the count to work at compile time. The second E5 inherits 3
  // rows and the release inherits 2, giving 18. An empty phrase counts 0 rows, a malformed one -1,
  // so callers can tell them apart.
  static_assert(PhraseRows("E5:3 E5 D5:2 | - .:8") == 3 + 3 + 2 + 2 + 8);
  EXPECT_EQ(PhraseRows(""), 0);
  EXPECT_EQ(PhraseRows("E5:x"), -1);
}

TEST(PhrasePlacement, WritesNotesReleasesAndDelayedVibrato) {
  S3mPattern pattern(3);
  Voice voice;
  voice.channel = 1;
  voice.instrument = 2;
  voice.volume = 40;
  voice.sample_volume = 40;
  voice.vibrato = 0x43;
  // Starting at row 4, A4 covers rows 4 to 8, B4 row 9, the hold 10 and 11, the release 12 and C5
  // 13 and 14. The return value 15 is the first row after the phrase, where another can follow.
  int end = PlacePhrase(pattern, voice, 4, "A4:5 B4:1@20 .:2 -:1 C5:2", 12);
  EXPECT_EQ(end, 15);
  EXPECT_EQ(pattern.At(4, 1).note, S3mNote(5, 9)) << "transposed an octave up";
  EXPECT_EQ(pattern.At(4, 1).instrument, 2);
  EXPECT_FALSE(pattern.At(4, 1).has_volume) << "the sample's own volume needs no byte";
  for (int row : {6, 7, 8}) EXPECT_EQ(pattern.At(row, 1).command, S3mCommand('H')) << row;
  EXPECT_EQ(pattern.At(5, 1).command, 0) << "vibrato starts on the note's third row";
  EXPECT_EQ(pattern.At(9, 1).note, S3mNote(5, 11));
  EXPECT_TRUE(pattern.At(9, 1).has_volume);
  EXPECT_EQ(pattern.At(9, 1).volume, 20);
  EXPECT_TRUE(pattern.At(10, 1).Empty()) << "a hold writes nothing";
  EXPECT_TRUE(pattern.At(12, 1).has_volume);
  EXPECT_EQ(pattern.At(12, 1).volume, 0) << "a release silences the note";
  EXPECT_EQ(pattern.At(13, 1).note, S3mNote(6, 0));
  EXPECT_TRUE(pattern.At(4, 0).Empty());
  EXPECT_TRUE(pattern.At(4, 2).Empty());
}

TEST(PatternPacking, WritesOnlyThePartsACellHas) {
  S3mPattern pattern(4);
  pattern.At(0, 0).note = S3mNote(4, 0);
  pattern.At(0, 0).instrument = 1;
  pattern.At(0, 3).has_volume = true;
  pattern.At(0, 3).volume = 0;
  pattern.At(2, 2).command = S3mCommand('A');
  pattern.At(2, 2).parameter = 5;
  pattern.At(2, 1).note = kS3mNoteCut;
  pattern.At(2, 1).has_volume = true;
  pattern.At(2, 1).volume = 64;
  pattern.At(2, 1).command = S3mCommand('H');
  pattern.At(2, 1).parameter = 0x43;
  std::vector<std::uint8_t> packed = PackS3mPattern(pattern);
  // The first byte of an entry holds the channel in its low five bits and flags for what follows:
  // 20h note and instrument, 40h volume, 80h command and parameter. E1h is all three for channel
  // 1; 43h is a volume alone for channel 3. A zero byte ends the row. Channel 1 comes before
  // channel 2 although the cells were filled the other way round.
  std::vector<std::uint8_t> expected = {0x20, 0x40, 0x01, 0x43, 0x00, 0x00,  // row 0
                                        0x00,                                // row 1
                                        0xE1, 0xFE, 0x00, 0x40, 0x08, 0x43,  // row 2: channel 1
                                        0x82, 0x01, 0x05, 0x00};             // row 2: channel 2
  // Rows 3 to 63 are empty, and each still needs its terminator: 61 bytes.
  expected.insert(expected.end(), 61, 0x00);
  EXPECT_EQ(packed, expected);
}

TEST(ModSignature, RecognisesEveryFormTheDetectorTests) {
  struct Case {
    const char* bytes;
    bool signature;
  };
  const Case cases[] = {{"M.K.", true},  {"M!K!", true},  {"FLT4", true},  {"OCTA", true},  {"6CHN", true},
                        {"8CHN", true},  {"16CH", true},  {"32CH", true},  {"M.K!", false}, {"FLT8", false},
                        {"ACHN", false}, {"1ACH", false}, {"16CN", false}, {"\0\0\0\0", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsModSignature(reinterpret_cast<const std::uint8_t*>(c.bytes)), c.signature) << c.bytes;
  }
}

// A small song with two channels, one order, one pattern and one sample, so the sample data alone
// varies between the layout tests.
S3mSong SongWithSample(std::vector<std::uint8_t> data) {
  S3mSong song;
  song.title = "layout";
  song.channel_settings = {0, 8};
  song.orders = {0};
  S3mSample sample;
  sample.name = "data";
  sample.data = std::move(data);
  song.samples.push_back(sample);
  song.patterns.emplace_back(2);
  return song;
}

TEST(ModuleLayout, KeepsBytes1080To1083FreeOfAModSignature) {
  std::vector<std::uint8_t> data;
  // The sample would normally start at 272, and 1080 - 272 = 808 is a multiple of 4, so a whole
  // tag would land exactly on byte 1080. The writer has to move the sample past byte 1083 with its
  // contents unchanged.
  for (int i = 0; i < 400; ++i) data.insert(data.end(), {'M', '.', 'K', '.'});
  std::vector<std::uint8_t> file = WriteS3m(SongWithSample(data));
  ASSERT_GE(file.size(), 1084u);
  EXPECT_FALSE(IsModSignature(file.data() + 1080));
  testing::ReadModule module = testing::ReadS3m(file);
  ASSERT_EQ(module.error, "");
  ASSERT_EQ(module.samples.size(), 1u);
  EXPECT_EQ(module.samples[0].data, data) << "the sample moved whole";
  EXPECT_GE(module.samples[0].data_offset, 1084u);
}

TEST(ModuleLayout, PlacesBlocksOnParagraphsWithoutGapsWhenNothingClashes) {
  std::vector<std::uint8_t> data(1000, 0x80);
  std::vector<std::uint8_t> file = WriteS3m(SongWithSample(data));
  testing::ReadModule module = testing::ReadS3m(file);
  ASSERT_EQ(module.error, "");
  // Header 96 + 2 order bytes + 2 + 2 pointer bytes = 102: instrument at 112,
  // pattern at 192 (2 + 64 bytes), sample at 272.
  EXPECT_EQ(module.samples[0].data_offset, 272u);
  EXPECT_EQ(module.patterns[0].length_word, 66);
  // The sample ends at 272 + 1000 = 1272, and the file is padded to the next multiple of 16.
  EXPECT_EQ(file.size(), 1280u);
}

TEST(Synthesizer, SineMatchesTheLibrarySine) {
  double worst = 0.0;
  for (int i = -20000; i <= 20000; ++i) {
    // This covers about three turns on either side of zero. The uneven divisor spreads the points
    // over the phase instead of repeating the same angles each turn.
    double turns = i / 6553.7;
    worst = std::max(worst, std::fabs(SineTurns(turns) - std::sin(2.0 * M_PI * turns)));
  }
  EXPECT_LT(worst, 1e-11);
  EXPECT_EQ(SineTurns(0.0), 0.0);
  EXPECT_NEAR(SineTurns(0.25), 1.0, 1e-11);
}

TEST(Synthesizer, EightBitConversionScalesThePeakAndCentresSilence) {
  // Full amplitude maps to 127 steps around the centre 128. 0.5 gives 63.5, rounded to 64, hence
  // 192; 0.25 gives 31.75, rounded to 32, hence 160; -1.0 gives 1.
  std::vector<std::uint8_t> out = ToUnsigned8({0.0, 0.5, -1.0, 0.25}, 1.0);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{128, 192, 1, 160}));
}

}  // namespace
}  // namespace prism::artgen
