// prismplay's level, tempo and ending options: --gain and --exact-tempo on
// the command line, row times from the machine clock, and a render that ends
// when no row has started for five seconds.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "apps/prismplay/play_options.h"
#include "apps/prismplay/render.h"
#include "apps/prismplay/play_clock.h"
#include "prismplay_test_support.h"
#include "player/player_state.h"

namespace prism::prismplay {
namespace {

TEST(PrismplayOutputOptions, GainAndExactTempo) {
  const ParsedOptions plain = ParsePlayOptions({"song.xm"});
  ASSERT_TRUE(plain.options);
  EXPECT_FALSE(plain.options->gain_db) << "the default headroom";
  EXPECT_FALSE(plain.options->exact_tempo);
  const ParsedOptions set = ParsePlayOptions({"--gain", "-3.5", "--exact-tempo", "song.xm"});
  ASSERT_TRUE(set.options) << set.error;
  EXPECT_DOUBLE_EQ(*set.options->gain_db, -3.5);
  EXPECT_TRUE(set.options->exact_tempo);
  for (const char* bad : {"-61", "25", "x", "nan"}) {
    const ParsedOptions parsed = ParsePlayOptions({"--gain", bad, "song.xm"});
    EXPECT_FALSE(parsed.options) << bad;
    EXPECT_NE(parsed.error.find("--gain"), std::string::npos);
  }
}

TEST(PrismplayPlayClock, CountsInterruptsAtTheTimersTrueRate) {
  // The PC timer's divisor of 1,193 makes 1,000.15 interrupts a second; the
  // card's timer runs at its nominal 1,250.
  EXPECT_DOUBLE_EQ(InterruptSeconds(1'193'182, player::kPcTimerRate), 1'193.0);
  EXPECT_DOUBLE_EQ(InterruptSeconds(2'500, 1'250), 2.0);
  EXPECT_EQ(InterruptSeconds(5'000, 0), 0.0) << "no timer, no time";
}

// An XM of one pattern of empty rows and no instruments.
std::vector<std::uint8_t> EmptyXm(std::uint16_t speed, std::uint16_t bpm, std::uint16_t rows) {
  constexpr std::uint16_t kChannels = 2;
  std::vector<std::uint8_t> file(336, 0);
  const std::string id = "Extended Module: ";
  std::copy(id.begin(), id.end(), file.begin());
  file[37] = 0x1A;
  auto put16 = [&](std::size_t at, std::uint32_t v) {
    file[at] = static_cast<std::uint8_t>(v);
    file[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  put16(58, 0x0104);
  put16(60, 276);
  put16(64, 1);         // song length
  put16(68, kChannels);
  put16(70, 1);         // patterns
  put16(74, 1);         // linear frequencies
  put16(76, speed);
  put16(78, bpm);
  const std::size_t pattern = file.size();
  file.resize(pattern + 9 + std::size_t{rows} * kChannels, 0x80);
  put16(pattern, 9);
  put16(pattern + 2, 0);
  file[pattern + 4] = 0;
  put16(pattern + 5, rows);
  put16(pattern + 7, static_cast<std::uint32_t>(rows * kChannels));
  return file;
}

class PrismplayRender : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("prismplay-render-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(folder_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return (folder_ / name).string();
  }
  std::filesystem::path folder_;
};

TEST_F(PrismplayRender, ASongThatNeverTicksEndsAfterFiveSecondsOfSilence) {
  // BPM 1 gives no ticks at all: once this rendered an hour of silence.
  PlayOptions options;
  options.files = {Write("still.xm", EmptyXm(6, 1, 4))};
  options.out_file = (folder_ / "still.wav").string();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RenderInVirtualTime(options), 0);
  const std::string messages = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find("no row started for 5 seconds"), std::string::npos) << messages;
  const auto bytes = std::filesystem::file_size(*options.out_file);
  const double seconds = static_cast<double>(bytes) / (44'100 * 4);
  EXPECT_NEAR(seconds, 5.0, 0.05);
}

TEST_F(PrismplayRender, RowTimesFollowTheTimersTrueRate) {
  // Speed 6 at BPM 125 on the PC timer: row n starts at interrupt 121 + 120 n
  // of 1,193 / 1,193,182 s, so row 40 at 4.920 s (4.921 s if the timer ran
  // at 1,000 Hz).
  PlayOptions options;
  options.files = {Write("rows.xm", EmptyXm(6, 125, 64))};
  options.rows = true;
  options.seconds = 5.5;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RenderInVirtualTime(options), 0);
  std::istringstream lines(::testing::internal::GetCapturedStdout());
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_GT(rows.size(), 40u);
  EXPECT_EQ(rows[0].substr(0, 6), "0.121\t");
  EXPECT_EQ(rows[40].substr(0, 6), "4.920\t") << rows[40];
}

TEST_F(PrismplayRender, SoundsTheSameWhetherOrNotTheSongIsMeasuredFirst) {
  // --info measures the song before it plays, as live play does; a plain
  // render does not, yet the card's reset in its load must find the same
  // resting volume that the measure's start leaves behind.
  const std::string song = Write("short.mod", testing::ShortMod(4, 8).Build());
  std::vector<std::vector<char>> renders;
  for (const bool measured : {false, true}) {
    PlayOptions options;
    options.files = {song};
    options.info = measured;
    options.loops = 2;
    options.out_file = (folder_ / (measured ? "measured.wav" : "plain.wav")).string();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RenderInVirtualTime(options), 0);
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    std::ifstream file(*options.out_file, std::ios::binary);
    renders.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(renders[0].size(), 44u + 2 * 44'100 * 4 / 2) << "two loops of eight 0.12 s rows";
  EXPECT_TRUE(renders[0] == renders[1]);
}

}  // namespace
}  // namespace prism::prismplay
