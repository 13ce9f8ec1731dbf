// The load sequence: opening, detection, result codes, the start offset,
// ModuleSize, the memory discipline and freeing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "player/card_settings.h"
#include "player/format_detection.h"
#include "player/instrument_records.h"
#include "player/load_module.h"
#include "player/module_file.h"
#include "player/packed_row.h"
#include "player/song_header.h"
#include "player/song_memory.h"
#include "player_fixture.h"
#include "port_tap.h"
#include "s3m_builder.h"
#include "xm_builder.h"

namespace prism::player {
namespace {

using testing::S3mEntry;
using testing::S3mFile;

class LoadModuleTest : public testing::PlayerTest {};

// A real module without padding, cut after `bytes` bytes.
std::vector<std::uint8_t> CutS3m(std::size_t bytes) {
  S3mFile s3m = testing::SmallS3m();
  // Keeps filler out, so that the cut falls inside real module data and not in bytes added behind
  // it.
  s3m.pad_to_1084 = false;
  std::vector<std::uint8_t> file = s3m.Build();
  file.resize(bytes);
  return file;
}
std::vector<std::uint8_t> CutXm(std::size_t bytes) {
  testing::XmFile xm = testing::SmallXm();
  xm.pad_to_1084 = false;
  std::vector<std::uint8_t> file = xm.Build();
  file.resize(bytes);
  return file;
}

struct ResultCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::uint8_t result;
};

// Without a signature in reach, a file shorter than 1,084 bytes is a failed read, and from 1,084
// bytes on it is an unknown format. The zero-filled files of 1,083 and 1,084 bytes mark that
// border. Modules cut behind their signature are recognised first and then fail while their
// contents are read.
TEST_F(LoadModuleTest, ShortAndUnknownFilesGiveTheirResults) {
  std::vector<std::uint8_t> text;
  const std::string line = "This is a plain text file, not a module at all.\r\n";
  while (text.size() < 2'000) text.insert(text.end(), line.begin(), line.end());
  text.resize(2'000);
  const std::vector<ResultCase> cases = {
      {"a 2,000-byte text file", text, kUnknownFormat},
      {"a 500-byte file", std::vector<std::uint8_t>(500, 0x41), kReadFailed},
      {"an S3M cut inside its first instrument header", CutS3m(130), kReadFailed},
      {"an S3M cut after 47 bytes, before its signature", CutS3m(47), kReadFailed},
      {"an XM cut inside its song fields", CutXm(70), kReadFailed},
      {"an XM cut inside its order table", CutXm(82), kReadFailed},
      {"an XM cut inside its first pattern", CutXm(350), kReadFailed},
      {"1,083 bytes", std::vector<std::uint8_t>(1'083, 0), kReadFailed},
      {"1,084 zero bytes", std::vector<std::uint8_t>(1'084, 0), kUnknownFormat},
      {"an empty file", {}, kReadFailed},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("song.bin", c.bytes);
    EXPECT_EQ(LoadModule("song.bin", 0, 0), c.result);
    EXPECT_EQ(Song.ModuleSize, 0u);
    EXPECT_FALSE(PatternBlock.held());
    EXPECT_FALSE(InstrumentBlock.held());
  }
}

TEST_F(LoadModuleTest, AFileThatCannotBeOpenedGivesOneAndChangesNothing) {
  WriteFile("song.s3m", testing::SmallS3m().Build());
  ASSERT_EQ(LoadModule("song.s3m", 0, 0), kLoaded);
  const std::uint32_t size = Song.ModuleSize;
  // Opening is tried before the loaded song is given up, so these three failures keep its size and
  // its blocks.
  EXPECT_EQ(LoadModule("missing.s3m", 0, 0), kCannotOpen);
  EXPECT_EQ(LoadModule("", 0, 0), kCannotOpen);
  EXPECT_EQ(LoadModule(std::string(256, 'a'), 0, 0), kCannotOpen) << "names are at most 255 characters";
  EXPECT_EQ(Song.ModuleSize, size);
  EXPECT_TRUE(PatternBlock.held()) << "the loaded song is still there";
  EXPECT_EQ(platform::TheMachine().DosServices().open_files(), 0u);
}

TEST_F(LoadModuleTest, NamesAreDosNames) {
  WriteFile("C.S", testing::SmallS3m().Build());
  EXPECT_EQ(LoadModule("c.s", 0, 0), kLoaded);
  // The length 8 keeps the zero and the four letters after it in the string. Without it the
  // constructor would stop at the zero, and the case would equal the one above.
  EXPECT_EQ(LoadModule(std::string("c.s\0junk", 8), 0, 0), kLoaded) << "the name ends at its zero";
}

// Each mark is a text placed at an offset in a zeroed header, and size is how much of that header
// the detector gets to see. The expected channel count is 0 except for a MOD, whose signature
// settles it.
struct DetectCase {
  const char* name;
  std::vector<std::pair<std::size_t, std::string>> marks;
  std::size_t size;
  std::uint8_t type;
  std::uint16_t channels;
};

// Several sizes probe the last byte of a signature: M.K. at 1080 needs 1,084 bytes, SCRM at 44
// needs 48, and the XM text needs its full 16. A channel count outside 1 to 32, as in 99CH, makes
// no MOD, and detection goes on to the S3M signature.
TEST(FormatDetectionTest, SignaturesAreTriedModFirstThenS3mThenXm) {
  const std::vector<DetectCase> cases = {
      {"M.K.", {{1080, "M.K."}}, 1084, kModModule, 4},
      {"M!K!", {{1080, "M!K!"}}, 1084, kModModule, 4},
      {"FLT4", {{1080, "FLT4"}}, 1084, kModModule, 4},
      {"OCTA", {{1080, "OCTA"}}, 1084, kModModule, 8},
      {"6CHN", {{1080, "6CHN"}}, 1084, kModModule, 6},
      {"1CHN", {{1080, "1CHN"}}, 1084, kModModule, 1},
      {"16CH", {{1080, "16CH"}}, 1084, kModModule, 16},
      {"32CH", {{1080, "32CH"}}, 1084, kModModule, 32},
      {"33CH is no MOD", {{1080, "33CH"}}, 1084, kNoModule, 0},
      {"0CHN is no MOD", {{1080, "0CHN"}}, 1084, kNoModule, 0},
      {"00CH is no MOD", {{1080, "00CH"}}, 1084, kNoModule, 0},
      {"xCHN is no MOD", {{1080, "xCHN"}}, 1084, kNoModule, 0},
      {"1xCH is no MOD", {{1080, "1xCH"}}, 1084, kNoModule, 0},
      {"MOD before S3M", {{1080, "M.K."}, {44, "SCRM"}}, 1084, kModModule, 4},
      {"a bad MOD signature leaves the S3M", {{1080, "99CH"}, {44, "SCRM"}}, 1084, kS3mModule, 0},
      {"S3M", {{44, "SCRM"}}, 1084, kS3mModule, 0},
      {"S3M before XM", {{0, "Extended Module:"}, {44, "SCRM"}}, 1084, kS3mModule, 0},
      {"XM", {{0, "Extended Module:"}}, 1084, kXmModule, 0},
      {"lower-case xm is nothing", {{0, "extended module:"}}, 1084, kNoModule, 0},
      {"a MOD signature needs the whole header", {{1080, "M.K."}}, 1083, kNoModule, 0},
      {"S3M in a short file", {{44, "SCRM"}}, 500, kS3mModule, 0},
      {"S3M in a file that just holds its signature", {{44, "SCRM"}}, 48, kS3mModule, 0},
      {"SCRM cut by the file's end", {{44, "SCRM"}}, 47, kNoModule, 0},
      {"XM in a short file", {{0, "Extended Module:"}}, 60, kXmModule, 0},
      {"XM signature cut by the file's end", {{0, "Extended Module:"}}, 15, kNoModule, 0},
  };
  for (const DetectCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> header(kHeaderBufferBytes, 0);
    for (const auto& [at, text] : c.marks) std::copy(text.begin(), text.end(), header.begin() + static_cast<std::ptrdiff_t>(at));
    // The buffer keeps its full size and the span hides its end, so a mark may lie partly beyond
    // what the detector is given.
    const DetectedFormat format = DetectModuleFormat(std::span<const std::uint8_t>(header).first(c.size));
    EXPECT_EQ(format.module_type, c.type);
    EXPECT_EQ(format.channels, c.channels);
  }
}

TEST_F(LoadModuleTest, AFileWithBothSignaturesIsTakenAsMod) {
  std::vector<std::uint8_t> bytes = testing::SmallS3m().Build();
  bytes.resize(4'000, 0);
  const std::string mk = "M.K.";
  std::copy(mk.begin(), mk.end(), bytes.begin() + 1080);
  WriteFile("both.mod", bytes);
  // Set to something other than 1 beforehand, so that a 1 found afterwards would have to come from
  // this load.
  Song.S3mTempoRule = 0;
  // The result is kept but not checked, because the bytes around the signature are those of an S3M
  // and not a MOD's layout.
  const std::uint8_t result = LoadModule("both.mod", 0, 0);
  EXPECT_EQ(Song.ModuleType, kModModule);
  EXPECT_EQ(Song.StoredChannelCount, 4);
  EXPECT_NE(Song.S3mTempoRule, 1) << "the S3M loader did not run";
  (void)result;
}

TEST_F(LoadModuleTest, ModuleSizeIsTheSameWithAStartOffset) {
  const S3mFile s3m = testing::SmallS3m();
  const std::vector<std::uint8_t> module = s3m.Build();
  WriteFile("plain.s3m", module);
  ASSERT_EQ(LoadModule("plain.s3m", 0, 0), kLoaded);
  EXPECT_EQ(Song.ModuleSize, s3m.end_of_last_sample);

  // Laid out in one allocation and copied into: growing the vector by insert
  // makes GCC 12 report a false -Warray-bounds in the reallocation.
  std::vector<std::uint8_t> embedded(1'000 + module.size() + 777, 0xEE);
  std::copy(module.begin(), module.end(), embedded.begin() + 1'000);
  WriteFile("embedded.bin", embedded);
  ASSERT_EQ(LoadModule("embedded.bin", 1'000, 0), kLoaded);
  // The size runs from the start offset to the end of the last sample, so neither the 1,000 bytes
  // before the module nor the 777 after it add to it.
  EXPECT_EQ(Song.ModuleSize, s3m.end_of_last_sample);
  EXPECT_EQ(std::string(Song.SongTitle.data()), "Small song");
}

TEST_F(LoadModuleTest, AStartOffsetPastTheFileOrPastDosSeekRangeFails) {
  WriteFile("song.s3m", testing::SmallS3m().Build());
  EXPECT_EQ(LoadModule("song.s3m", 100'000, 0), kReadFailed);
  // From this value on, an offset no longer fits a signed 32-bit number. The call before it tests
  // an offset that fits but lies past the end of the file.
  EXPECT_EQ(LoadModule("song.s3m", 0x8000'0000u, 0), kReadFailed);
  EXPECT_EQ(LoadModule("song.s3m", 0xFFFF'FFFFu, 0), kReadFailed);
  EXPECT_EQ(Song.ModuleSize, 0u);
}

int stops = 0;
void CountStop() { ++stops; }

TEST_F(LoadModuleTest, FreeModuleAfterAFailedLoadReturnsNothingTwice) {
  stops = 0;
  SetPlaybackStopper(CountStop);
  WriteFile("short.s3m", CutS3m(130));
  EXPECT_EQ(LoadModule("short.s3m", 0, 0), kReadFailed);
  EXPECT_EQ(Song.ModuleSize, 0u);
  EXPECT_FALSE(PatternBlock.held());
  EXPECT_FALSE(InstrumentBlock.held());
  // Measured after the failed load, so a block given back a second time by either FreeModule would
  // change the figure compared below.
  const std::uint32_t free_before = platform::TheMachine().Memory().FreeParagraphs();
  FreeModule();
  FreeModule();
  EXPECT_EQ(platform::TheMachine().Memory().FreeParagraphs(), free_before);
  EXPECT_EQ(stops, 3) << "the load and each FreeModule stop playback first";
  EXPECT_FALSE(InstrumentRecordAt(0));
}

TEST_F(LoadModuleTest, EveryLoadGivesBackTheConventionalMemoryItBorrowed) {
  const std::uint32_t free_before = platform::TheMachine().Memory().FreeParagraphs();
  WriteFile("song.s3m", testing::SmallS3m().Build());
  ASSERT_EQ(LoadModule("song.s3m", 0, 0), kLoaded);
  // The song's two blocks are still held at this point, so the equal figure shows that they do not
  // occupy conventional memory. What the load borrowed there was working space.
  EXPECT_EQ(platform::TheMachine().Memory().FreeParagraphs(), free_before);
  EXPECT_EQ(platform::TheMachine().DosServices().open_files(), 0u);
  FreeModule();
  EXPECT_FALSE(PatternBlock.held());
  EXPECT_FALSE(InstrumentBlock.held());
}

TEST_F(LoadModuleTest, WithoutA64KWindowOfConventionalMemoryTheLoadGivesThree) {
  // Hold everything but 60 KB.
  const platform::DosMemoryResult probe = platform::DosAllocate(0xFFFF);
  // The request for 0xFFFF paragraphs serves to learn the largest free block. Leaving 3,840
  // paragraphs of 16 bytes gives 61,440 bytes, which is 4,096 short of 64 KB.
  const platform::DosMemoryResult hog = platform::DosAllocate(static_cast<std::uint16_t>(probe.largest - 3'840));
  ASSERT_TRUE(hog.segment);
  WriteFile("song.s3m", testing::SmallS3m().Build());
  EXPECT_EQ(LoadModule("song.s3m", 0, 0), kOutOfMemory);
  platform::DosFree(*hog.segment);
  EXPECT_EQ(LoadModule("song.s3m", 0, 0), kLoaded);
}

TEST_F(LoadModuleTest, TheSongDataLimitGivesThreeAndReturnsTheBlocks) {
  WriteFile("song.s3m", testing::SmallS3m().Build());
  // The records take 117 bytes (128 once the block is shrunk to 16-byte
  // units) and the patterns 141.
  const std::vector<std::pair<std::uint64_t, std::uint8_t>> cases = {
      {50, kOutOfMemory}, {117, kOutOfMemory}, {117 + 140, kOutOfMemory}, {117 + 141 + 11, kLoaded},
  };
  for (const auto& [limit, result] : cases) {
    SCOPED_TRACE(limit);
    // With 50 the records do not fit, and with 117 they leave nothing for the patterns. 257 is
    // still too little, since the shrunk block counts as 128. The last limit, 269, is exactly 128
    // + 141.
    SetSongDataLimit(limit);
    EXPECT_EQ(LoadModule("song.s3m", 0, 0), result);
    EXPECT_EQ(PatternBlock.held(), result == kLoaded);
    EXPECT_EQ(InstrumentBlock.held(), result == kLoaded);
  }
}

TEST_F(LoadModuleTest, NoOrderOfANewFileReachesPatternsOfAnEarlierLoad) {
  S3mFile first = testing::SmallS3m();
  // Adding six patterns makes sure that number 5 exists, however many the small song already has,
  // so order 5 points at real data.
  for (int p = 0; p < 6; ++p) first.patterns.push_back(testing::PackS3mPattern({{S3mEntry{0, 0x30, 1}}}));
  first.orders = {5, 0xFF};
  WriteFile("first.s3m", first.Build());
  ASSERT_EQ(LoadModule("first.s3m", 0, 0), kLoaded);
  ASSERT_NE(PatternTable[5], kNoPatternData);

  S3mFile second = testing::SmallS3m();
  second.orders = {5, 0, 0xFF};  // names pattern 5, which this file does not store
  WriteFile("second.s3m", second.Build());
  ASSERT_EQ(LoadModule("second.s3m", 0, 0), kLoaded);
  EXPECT_EQ(PatternTable[5], kNoPatternData);
  // Raised from the file's own count to the maximum, so that the row is decoded for the full set
  // of channels before the whole buffer is checked.
  Song.PlayedChannelCount = kMaxChannels;
  DecodeRow(0, 0);
  for (const RowCell& cell : RowBuffer) EXPECT_TRUE(cell.IsEmpty());
  for (std::size_t order = Song.SongLength; order < kMaxOrders; ++order) EXPECT_EQ(Song.OrderList[order], 0);
}

TEST_F(LoadModuleTest, WithoutACardTheSongStillLoadsAndNoPortIsTouched) {
  SetCardPort(0);  // what UltrasndPort gives without a valid ULTRASND
  SetCardDma(1);
  SetCardIrq(11);
  WriteFile("song.s3m", testing::SmallS3m().Build());
  // Attached before the first load, so the trace takes in a load that asks for DMA, the freeing,
  // and a load that does not.
  testing::PortTap every_port = testing::TapEveryPort();
  ASSERT_EQ(LoadModule("song.s3m", 0, 1), kLoaded);
  FreeModule();
  ASSERT_EQ(LoadModule("song.s3m", 0, 0), kLoaded);
  EXPECT_TRUE(every_port.trace().empty()) << every_port.trace().size() << " port accesses";
  EXPECT_EQ(Song.PlayedChannelCount, 2);
  // The last load asked for no DMA, so the usage is 201, the same figure as with a card and no DMA
  // channel.
  EXPECT_EQ(Song.BankUsage[0], 201u) << "samples are placed as if the card were there";
}

TEST_F(LoadModuleTest, DmaUploadIsUsedOnlyWithADmaChannel) {
  WriteFile("song.s3m", testing::SmallS3m().Build());
  for (const std::uint8_t dma : {std::uint8_t{0}, std::uint8_t{1}}) {
    SCOPED_TRACE(static_cast<int>(dma));
    // The load asks for DMA in both passes. Channel 0 stands for none, and the load then succeeds
    // without touching the DMA controller.
    SetCardDma(dma);
    testing::PortTap controller = testing::TapDmaController();
    ASSERT_EQ(LoadModule("song.s3m", 0, 1), kLoaded);
    EXPECT_EQ(controller.trace().empty(), dma == 0);
    // With DMA the next sample would start on a multiple of 32.
    EXPECT_EQ(Song.BankUsage[0], dma == 0 ? 201u : 224u);
  }
}

}  // namespace
}  // namespace prism::player
