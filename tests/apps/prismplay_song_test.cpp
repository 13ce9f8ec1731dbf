// prismplay's idea of a song: its length (against libopenmpt's figure for
// the same module), where it ends, where a seek lands, and the view that
// has to fit any terminal.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <cstring>

#include "apps/prismplay/screen_view.h"
#include "apps/prismplay/song_end.h"
#include "apps/prismplay/song_measure.h"
#include "apps/prismplay/tracker_name.h"
#include "prismplay_test_support.h"

namespace prism::prismplay {
namespace {

using player::testing::ModFile;
using player::testing::ModPattern;
using testing::ShortMod;
using testing::TempFolder;

// The length libopenmpt gives for the module, in seconds, or -1 when it cannot load the bytes. The
// caller asserts a figure above 0, so a module that does not load fails there and is not compared.
double OpenmptSeconds(const std::vector<std::uint8_t>& bytes) {
  openmpt_module* module =
      openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr);
  if (module == nullptr) return -1;
  const double seconds = openmpt_module_get_duration_seconds(module);
  openmpt_module_destroy(module);
  return seconds;
}

struct LengthCase {
  const char* name;
  // A function and not a ready module, so each module is built only when its test runs. The
  // lambdas in the table capture nothing, which is what lets them convert to this plain pointer.
  ModFile (*make)();
  SongEnding ending;
  // How far the player may differ: the PC timer's whole interrupts make a
  // tick of most tempos a little longer or shorter than 2.5 / tempo s.
  double tolerance;
};

const LengthCase kLengthCases[] = {
    {"EightRowsThenABreak", [] { return ShortMod(4, 8); }, SongEnding::kLooped, 0.005},
    {"AWholePatternAtSpeed3",
     [] {
       ModFile mod = ShortMod(4, 64);
       // Effect F below 32 sets the speed, in ticks a row: 64 rows x 3 ticks x 0.02 s = 3.84 s.
       mod.patterns[0].Set(0, 1, 0, 0, 0x0F, 3);
       return mod;
     },
     SongEnding::kLooped, 0.005},
    {"Tempo138",
     [] {
       ModFile mod = ShortMod(4, 64);
       // From 32 up, effect F sets the tempo instead. A tick is then 2.5 / 138 = 0.0181 s, and 64
       // rows of 6 ticks last about 6.96 s. The tolerance of 0.1 s, spread over those 384 ticks,
       // allows about 0.26 ms each.
       mod.patterns[0].Set(0, 1, 0, 0, 0x0F, 138);
       return mod;
     },
     SongEnding::kLooped, 0.1},
    {"TwoOrdersAndAJumpBack",
     [] {
       ModFile mod = ShortMod(4, 64);
       mod.song_length = 3;
       mod.orders[1] = 1;
       mod.orders[2] = 0;
       ModPattern second(4);
       // The jump on row 16 goes to order 1, the order it stands in, so the song repeats there and
       // order 2 is not reached: 64 + 17 rows of 0.12 s, 9.72 s.
       second.Set(16, 0, 0, 0, 0x0B, 1);
       mod.patterns.push_back(second);
       return mod;
     },
     SongEnding::kLooped, 0.005},
    {"APatternDelay",
     [] {
       ModFile mod = ShortMod(4, 16);
       // EE3 holds row 4 for three more row times, so the 16 rows last as long as 19: 2.28 s.
       mod.patterns[0].Set(4, 2, 0, 0, 0x0E, 0xE3);
       return mod;
     },
     SongEnding::kLooped, 0.005},
    {"APatternLoop",
     [] {
       ModFile mod = ShortMod(4, 32);
       // Rows 8 to 15 play three times, which makes 32 + 2 x 8 = 48 rows, or 5.76 s. Coming back
       // to row 8 this way must not be taken for the loop of the song. Both effects are on one
       // channel, since a pattern loop's start is kept by channel.
       mod.patterns[0].Set(8, 2, 0, 0, 0x0E, 0x60);
       mod.patterns[0].Set(15, 2, 0, 0, 0x0E, 0x62);
       return mod;
     },
     SongEnding::kLooped, 0.005},
};

class PrismplaySongLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(PrismplaySongLength, AgreesWithLibopenmpt) {
  TempFolder folder;
  const std::vector<std::uint8_t> bytes = GetParam().make().Build();
  const auto file = folder.Write("song.mod", bytes);
  const MeasureResult result = MeasureSong(file.string(), PlayOptions{});
  ASSERT_TRUE(result.measure) << result.error;
  const double expected = OpenmptSeconds(bytes);
  ASSERT_GT(expected, 0);
  EXPECT_NEAR(result.measure->seconds, expected, GetParam().tolerance);
  EXPECT_EQ(result.measure->ending, GetParam().ending);
  EXPECT_FALSE(result.measure->order_starts.empty());
  // The first start has to be at 0 s: it is where a seek back past the beginning lands.
  EXPECT_DOUBLE_EQ(result.measure->order_starts.front().seconds, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrismplaySongLength, ::testing::ValuesIn(kLengthCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrismplaySongLength, LoopsMultiplyAndSpeedZeroStops) {
  TempFolder folder;
  const auto file = folder.Write("song.mod", ShortMod(4, 8).Build());
  PlayOptions three;
  three.loops = 3;
  const MeasureResult looped = MeasureSong(file.string(), three);
  ASSERT_TRUE(looped.measure);
  // Three passes of 8 rows at 0.12 s: 2.88 s.
  EXPECT_NEAR(looped.measure->seconds, 3 * 8 * 0.12, 0.005);

  ModFile stopping = ShortMod(4, 8);
  // Speed 0 on row 3 stops the song there.
  stopping.patterns[0].Set(3, 1, 0, 0, 0x0F, 0);
  const auto stop_file = folder.Write("stop.mod", stopping.Build());
  const MeasureResult stopped = MeasureSong(stop_file.string(), PlayOptions{});
  ASSERT_TRUE(stopped.measure);
  EXPECT_EQ(stopped.measure->ending, SongEnding::kStopped);
  // Rows 0 to 2 count, 0.36 s; the row that stops the song adds no time of its own.
  EXPECT_NEAR(stopped.measure->seconds, 3 * 0.12, 0.005);
}

TEST(PrismplaySongEnd, LoopsAStopAndRowlessTime) {
  // The second argument acts as the number of loops done: at 1 this song is over. Without a loop,
  // it is over once 5 s have passed since the last row, here from 1.0 to 6.0 s. At 1.1 s it is the
  // count of 255 that ends it, not the time.
  SongEnd once(1);
  EXPECT_FALSE(once.RowStarted(0.0, 0));
  EXPECT_FALSE(once.RowStarted(1.0, 0));
  EXPECT_FALSE(once.Stopped(5.9, 0));
  EXPECT_TRUE(once.Stopped(6.0, 0));
  EXPECT_TRUE(once.Stopped(1.1, 255));
  EXPECT_TRUE(once.RowStarted(2.0, 1));
  // The row at 2.0 s that ended the song does not move this: it stays at the last row that still
  // belonged to the song.
  EXPECT_DOUBLE_EQ(once.last_row_seconds(), 1.0);

  // With 0 no number of loops ends the song, but 5 s without a row still do: 10.0 + 5 = 15.0.
  SongEnd forever(0);
  EXPECT_FALSE(forever.RowStarted(10.0, 200));
  EXPECT_FALSE(forever.Stopped(14.9, 200));
  EXPECT_TRUE(forever.Stopped(15.0, 200));
}

TEST(PrismplaySeek, LandsOnTheOrderStartNearestBeforeTheTarget) {
  SongMeasure measure;
  // Pairs of order and start time. Orders 3 and 4 are left out, so the last entry has index 3 but
  // order 5: a result taken from the index would be wrong.
  measure.order_starts = {{0, 0.0}, {1, 7.0}, {2, 14.0}, {5, 21.0}};
  struct Case {
    double position, target;
    std::optional<std::uint16_t> order;
  };
  // The rule is the last start at or before the target. For 15 to 16 s that is 14 s, the order
  // already playing, so a forward step takes the next start instead; from 22 s there is none, and
  // the result is empty.
  const Case cases[] = {
      {3.0, 13.0, 1},    // forward: the start at 7 s
      {8.0, 18.0, 2},    // from within order 1: the start at 14 s
      {15.0, 16.0, 5},   // a short step forward still moves on
      {22.0, 32.0, {}},  // nothing after the last start
      {22.0, 12.0, 1},   // back
      {5.0, -5.0, 0},    // back past the start
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SeekTarget(measure, c.position, c.target), c.order) << c.position << " -> " << c.target;
  }
  EXPECT_FALSE(SeekTarget(SongMeasure{}, 0, 10));
}

// Long texts in most fields, so that a layout which forgets to cut one shows up as a line too
// wide. The times are chosen for their printed forms: 272.6 s is 4:32.6 and 61.2 s is 1:01.2.
ScreenState BusyScreen(std::size_t channels) {
  ScreenState state;
  state.file = "/a/rather/long/folder/name/that/goes/on/and/on/for/ever/and/ever/song with a long name.xm";
  state.file_number = 12;
  state.file_count = 345;
  state.type = "XM";
  state.tracker = "FastTracker v2.00";
  state.title = "The title of the song";
  state.length = 4 * 60 + 32.6;
  state.position = 61.2;
  state.order = 12;
  state.song_length = 41;
  state.channels.resize(channels);
  for (std::size_t c = 0; c < channels; ++c) state.channels[c] = {static_cast<std::uint8_t>(c * 2), c % 5 == 0};
  // More names than a 24-line terminal has lines, each wider than 80 columns.
  for (int i = 0; i < 40; ++i) state.names.push_back(std::string(100, 'n'));
  state.notice = "a notice that is long enough to need cutting when the terminal is narrow, and longer still";
  return state;
}

TEST(PrismplayScreen, NeverWiderOrTallerThanTheTerminal) {
  const std::pair<int, int> sizes[] = {{80, 24}, {40, 10}, {132, 50}, {20, 5}, {1, 1}, {300, 80}};
  for (const std::size_t channels : {4u, 32u}) {
    for (const bool names : {false, true}) {
      ScreenState state = BusyScreen(channels);
      state.show_names = names;
      for (const auto& [width, height] : sizes) {
        const auto lines = LayOutScreen(state, width, height);
        EXPECT_LE(static_cast<int>(lines.size()), height) << width << "x" << height;
        // Together with the limit on height, this asks for exactly one line at 1 x 1.
        EXPECT_FALSE(lines.empty());
        for (const std::string& line : lines) {
          EXPECT_LE(TextColumns(line), width) << width << "x" << height << ": " << line;
        }
      }
    }
  }
}

TEST(PrismplayScreen, EveryChannelShownWhereThereIsRoom) {
  const ScreenState state = BusyScreen(32);
  // 80 x 24: 32 channels share lines, six to a line.
  const auto small = LayOutScreen(state, 80, 24);
  std::string all;
  // The newline keeps a search from matching across the end of one line and the start of the next.
  for (const std::string& line : small) all += line + "\n";
  EXPECT_NE(all.find("32"), std::string::npos);
  EXPECT_NE(all.find("4:32.6"), std::string::npos);
  EXPECT_NE(all.find("1:01.2 / 4:32.6"), std::string::npos);
  // Tall enough: a line each, with the cursor on channel 1.
  const auto tall = LayOutScreen(state, 100, 60);
  int channel_lines = 0;
  // A channel's line has its number right-aligned to end in the third character, with a space
  // after it. The size is tested first, so that short lines are not indexed.
  for (const std::string& line : tall) channel_lines += line.size() > 4 && line[3] == ' ' && std::isdigit(line[2]);
  EXPECT_EQ(channel_lines, 32);
  EXPECT_EQ(tall[3].substr(0, 3), "> 1");
}

TEST(PrismplayScreen, ColumnsCountCharactersNotBytes) {
  EXPECT_EQ(TextColumns("abc"), 3);
  // The block takes three bytes in UTF-8 and the dot two: 8 bytes, 3 columns. A cut to 2 columns
  // therefore keeps 6 bytes, where a cut by bytes would split the first character.
  EXPECT_EQ(TextColumns("\u2588\u2588\u00b7"), 3);
  EXPECT_EQ(FitColumns("\u2588\u2588\u00b7x", 2), "\u2588\u2588");
  EXPECT_EQ(FitColumns("abc", 0), "");
}

TEST(PrismplayTracker, AsFarAsTheHeaderTells) {
  struct Case {
    std::uint8_t type;
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
    const char* name;
  };
  // Without the closing zero, so that only the characters go into the header.
  auto text = [](const char* t) { return std::vector<std::uint8_t>(t, t + std::strlen(t)); };
  // Version words are stored low byte first: 0x20, 0x13 is 0x1320, where the top digit 1 means
  // Scream Tracker and the rest is 3.20; 0x3214 is Impulse Tracker 2.14 in the same way. The XM
  // name fills 20 bytes, and its padding blanks must not come back.
  const Case cases[] = {
      {1, 1080, text("M.K."), "ProTracker or compatible (M.K.)"},
      {1, 1080, text("8CHN"), "FastTracker or compatible (8CHN)"},
      {1, 1080, text("32CH"), "FastTracker or compatible (32CH)"},
      {1, 1080, text("FLT4"), "Startrekker (FLT4)"},
      {2, 40, {0x20, 0x13}, "Scream Tracker 3.20"},
      {2, 40, {0x14, 0x32}, "Impulse Tracker 2.14"},
      {2, 40, {0x00, 0x00}, "unknown"},
      {3, 38, text("MilkyTracker        "), "MilkyTracker"},
      {3, 38, {}, "unknown"},
  };
  for (const Case& c : cases) {
    // Just long enough for the four-byte tag at 1080.
    std::vector<std::uint8_t> header(1'084, 0);
    std::copy(c.bytes.begin(), c.bytes.end(), header.begin() + static_cast<std::ptrdiff_t>(c.offset));
    EXPECT_EQ(TrackerName(header, c.type), c.name);
  }
  // A header cut short says nothing, and reads nothing past its end.
  EXPECT_EQ(TrackerName(std::vector<std::uint8_t>(30, 0x41), 3), "unknown");
  // The version word takes bytes 40 and 41, so 41 bytes are one short.
  EXPECT_EQ(TrackerName(std::vector<std::uint8_t>(41, 0x41), 2), "unknown");
}

}  // namespace
}  // namespace prism::prismplay
