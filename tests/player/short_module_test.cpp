// Modules shorter than the 1,084 bytes the player reads first: a valid S3M
// or XM of a few hundred bytes loads and plays; the MOD signature is only
// looked for in files that long.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/machine.h"
#include "player/module_file.h"
#include "player/song_header.h"
#include "playback_fixture.h"
#include "xm_builder.h"

namespace prism::player {
namespace {

using testing::S3mEntry;
using testing::S3mFile;
using testing::XmFile;

class ShortModuleTest : public testing::PlaybackTest {
 public:
  static S3mFile MakeSongOfOneNote() { return MakeSong({{{S3mEntry{0, 0x40, 1, 64}}}}, 1); }

 protected:
  // Plays a while and says whether the card sounded anything.
  bool PlaysAudibly() {
    platform::TheMachine().Audio().Take();
    Start();
    RunTicks(30);
    bool audible = false;
    for (const platform::AudioChunk& chunk : platform::TheMachine().Audio().Take()) {
      audible |= std::any_of(chunk.frames.begin(), chunk.frames.end(), [](std::int16_t s) { return s != 0; });
    }
    return audible;
  }
};

// One channel, one pattern with a note on row 0, and a looped sample whose
// length brings the file to exactly `bytes`.
std::vector<std::uint8_t> S3mOfSize(std::size_t bytes) {
  S3mFile s3m = ShortModuleTest::MakeSongOfOneNote();
  s3m.pad_to_1084 = false;
  s3m.instruments[0].data.clear();
  s3m.instruments[0].loop_end = 0;
  s3m.Build();
  const std::size_t data = bytes - s3m.sample_offsets[0];
  for (std::size_t i = 0; i < data; ++i) s3m.instruments[0].data.push_back(static_cast<std::uint8_t>(i * 29));
  s3m.instruments[0].loop_end = static_cast<std::uint16_t>(data);
  return s3m.Build();
}

TEST_F(ShortModuleTest, A688ByteS3mLoadsAndPlays) {
  const std::vector<std::uint8_t> file = S3mOfSize(688);
  ASSERT_EQ(file.size(), 688u);
  WriteFile("short.s3m", file);
  ASSERT_EQ(LoadModule("short.s3m", 0, 0), kLoaded);
  EXPECT_EQ(Song.ModuleType, kS3mModule);
  EXPECT_EQ(Song.ModuleSize, 688u);
  EXPECT_TRUE(PlaysAudibly());
  EXPECT_FALSE(rows().empty());
}

TEST_F(ShortModuleTest, AShortXmLoadsAndPlays) {
  XmFile xm;
  xm.pad_to_1084 = false;
  xm.channels = 2;
  xm.orders = {0};
  testing::XmPattern pattern;
  pattern.rows = 4;
  pattern.data = testing::PackXmNotes({{testing::XmNote{49, 1, 0x50, {}, {}}}}, 2);
  xm.patterns = {pattern};
  testing::XmInstrument instrument;
  instrument.name = "short";
  testing::XmSample sample;
  for (int i = 0; i < 200; ++i) sample.data.push_back(static_cast<std::uint8_t>(i * 13));
  sample.loop_length = 200;
  sample.loop_type = 1;
  instrument.samples = {sample};
  xm.instruments = {instrument};
  const std::vector<std::uint8_t> file = xm.Build();
  ASSERT_LT(file.size(), kHeaderBufferBytes);
  WriteFile("short.xm", file);
  ASSERT_EQ(LoadModule("short.xm", 0, 0), kLoaded);
  EXPECT_EQ(Song.ModuleType, kXmModule);
  EXPECT_EQ(Song.ModuleSize, file.size());
  EXPECT_TRUE(PlaysAudibly());
  EXPECT_FALSE(rows().empty());
}

TEST_F(ShortModuleTest, AShortFileWithAModSignatureIsNoMod) {
  // "M.K." at 1,080 of a file that ends there: the signature is cut, and a
  // file that short which is neither S3M nor XM is short (2).
  std::vector<std::uint8_t> file(1'083, 0);
  file[1'080] = 'M';
  file[1'081] = '.';
  file[1'082] = 'K';
  WriteFile("cut.mod", file);
  EXPECT_EQ(LoadModule("cut.mod", 0, 0), kReadFailed);
}

}  // namespace
}  // namespace prism::player
