// The show's module through the player's own S3M loader, the way the show
// loads it: written to "c.s" in the current directory and read back with
// LoadModule. Everything the loader makes of it is compared with the file.

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>

#include "music/compose.h"
#include "music_s3m_reading.h"
#include "player/card_settings.h"
#include "player/command_code.h"
#include "player/instrument_records.h"
#include "player/load_module.h"
#include "player/packed_row.h"
#include "player/song_header.h"
#include "player/song_memory.h"
#include "support/machine_fixture.h"

namespace prism::artgen {
namespace {

namespace player = prism::player;

class ShowModuleInPlayer : public prism::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    RestoreSettings();
    player::FreeModule();
    file_ = ComposeShowModule();
    module_ = testing::ReadS3m(file_);
    ASSERT_EQ(module_.error, "");
    std::ofstream out(directory() / "c.s", std::ios::binary);
    out.write(reinterpret_cast<const char*>(file_.data()), static_cast<std::streamsize>(file_.size()));
  }
  void TearDown() override {
    player::FreeModule();
    RestoreSettings();
    MachineTest::TearDown();
  }

  // The program-start settings of the player, as the show leaves them.
  static void RestoreSettings() {
    player::SetCardPort(0x220);
    player::SetCardDma(0);
    player::SetCardIrq(0);
    player::SetSongDataLimit(player::kDefaultSongDataLimit);
    player::SetPlaybackStopper(nullptr);
  }

  std::vector<std::uint8_t> file_;
  testing::ReadModule module_;
};

TEST_F(ShowModuleInPlayer, LoadsAsAnS3mSongWithSevenChannelsInAlternatingSides) {
  ASSERT_EQ(player::LoadModule("c.s", 0, 0), 0);
  EXPECT_EQ(player::Song.ModuleType, player::kS3mModule);
  EXPECT_EQ(player::Song.StoredChannelCount, 7);
  // The module's pan table gives each channel an explicit position (20h plus
  // 0..15): left of centre for the even channels, right for the odd ones,
  // wider than the player's spread alone would place them (5 and 10).
  int widest_left = 15, widest_right = 0;
  for (int c = 0; c < 7; ++c) {
    const std::uint8_t side = player::ChannelSide[static_cast<std::size_t>(c)];
    ASSERT_EQ(side & 0xF0, 0x20) << "channel " << c;
    const int position = side & 0x0F;
    EXPECT_EQ(position < 8, c % 2 == 0) << "channel " << c << " at " << position;
    (c % 2 == 0 ? widest_left : widest_right) =
        c % 2 == 0 ? std::min(widest_left, position) : std::max(widest_right, position);
  }
  EXPECT_LT(widest_left, 5);
  EXPECT_GT(widest_right, 10);
  EXPECT_EQ(player::Song.SongLength, 14);
  EXPECT_EQ(player::Song.PatternCount, 7);
  EXPECT_EQ(player::Song.InstrumentCount, 6);
  EXPECT_EQ(player::Song.InitialSpeed, 6);
  EXPECT_EQ(player::Song.InitialTempo, 125);
  EXPECT_EQ(player::Song.InitialGlobalVolume, 64);
  std::vector<std::uint8_t> orders = module_.Orders();
  for (std::size_t i = 0; i < orders.size(); ++i) EXPECT_EQ(player::Song.OrderList[i], orders[i]) << i;
}

TEST_F(ShowModuleInPlayer, EverySampleReachesTheCardWithItsLoop) {
  ASSERT_EQ(player::LoadModule("c.s", 0, 0), 0);
  for (std::uint16_t i = 0; i < 6; ++i) {
    const testing::ReadSample& expected = module_.samples[i];
    SCOPED_TRACE("instrument " + std::to_string(i + 1) + " " + expected.name);
    std::optional<player::SampleRecordRef> record = player::SampleRecordAt(i, 0);
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->HasCardPlace());
    EXPECT_EQ(record->Length(), expected.length);
    EXPECT_EQ(record->LoopKind(), expected.Looped() ? 1 : 0);
    EXPECT_EQ(record->PlayEnd(), expected.Looped() ? expected.loop_end : expected.length);
    if (expected.Looped()) {
      EXPECT_EQ(record->LoopStart(), expected.loop_begin);
    }
    EXPECT_EQ(record->DefaultVolume(), expected.volume);
    EXPECT_EQ(record->C2Speed(), expected.c2_speed);
  }
}

// What the loader's command conversion gives for the commands this module
// uses: speed, volume slide down (D0x) and vibrato.
player::RowCell Converted(const testing::ReadCell& cell) {
  player::RowCell out;
  if (cell.note != 0xFF) {
    out.note = cell.note;
    out.instrument = cell.instrument == 0 ? player::kNoInstrument : static_cast<std::uint8_t>(cell.instrument - 1);
  }
  if (cell.volume >= 0) out.volume = static_cast<std::uint8_t>(cell.volume);
  switch (cell.Letter()) {
    case 'A': out.command = player::kSetSpeed; break;
    case 'D': out.command = player::kVolumeSlide; break;
    case 'H': out.command = player::kVibrato; break;
    default: break;
  }
  if (cell.command != 0) out.parameter = cell.parameter;
  return out;
}

TEST_F(ShowModuleInPlayer, EveryRowDecodesToTheCellsOfTheFile) {
  ASSERT_EQ(player::LoadModule("c.s", 0, 0), 0);
  std::vector<std::uint8_t> orders = module_.Orders();
  for (std::uint16_t order = 0; order < orders.size(); ++order) {
    const testing::ReadPattern& pattern = module_.patterns[orders[order]];
    for (std::uint16_t row = 0; row < testing::kRows; ++row) {
      player::DecodeRow(order, row);
      for (std::size_t c = 0; c < 7; ++c) {
        EXPECT_EQ(player::RowBuffer[c], Converted(pattern.rows[row][c]))
            << "order " << order << " row " << row << " channel " << c;
      }
    }
  }
  player::DecodeRow(13, 12);
  EXPECT_EQ(player::RowBuffer[6].command, player::kSetSpeed);
  EXPECT_EQ(player::RowBuffer[6].parameter, 64);
}

}  // namespace
}  // namespace prism::artgen
