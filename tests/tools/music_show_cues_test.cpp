// The module as the show hears it: how long each order position lasts, and
// the musical cues the scenes are built on (the calm start, the pulsing
// channel 6, the full arrangement, the breakdown, the accents at row 33 and
// the closing chord).

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "music/compose.h"
#include "music/instruments.h"
#include "music_s3m_reading.h"

namespace prism::artgen {
namespace {

using testing::ReadCell;
using testing::ReadModule;
using testing::ReadPattern;

constexpr int kKickChannel = 6;
constexpr double kTicksPerSecondAtTempo125 = 50.0;

class ShowCues : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { module_ = new ReadModule(testing::ReadS3m(ComposeShowModule())); }
  static void TearDownTestSuite() { delete module_; }
  void SetUp() override { ASSERT_EQ(module_->error, ""); }

  static const ReadModule& module() { return *module_; }
  static const ReadPattern& AtOrder(int order) { return module_->patterns.at(module_->Orders().at(static_cast<std::size_t>(order))); }
  static const ReadCell& Cell(int order, int row, int channel) {
    return AtOrder(order).rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(channel)];
  }

 private:
  static inline ReadModule* module_ = nullptr;
};

bool IsDrum(std::uint8_t instrument) {
  return instrument == InstrumentNumber(ShowInstrument::kKick) || instrument == InstrumentNumber(ShowInstrument::kSnare) ||
         instrument == InstrumentNumber(ShowInstrument::kHat);
}

int NoteVolume(const ReadModule& module, const ReadCell& cell) {
  if (cell.volume >= 0) return cell.volume;
  return module.samples.at(cell.instrument - 1u).volume;
}

// Seconds per order position, walking the rows with the speed commands as
// they come (tempo stays 125: the module has no tempo command).
std::vector<double> OrderDurations(const ReadModule& module) {
  std::vector<double> durations;
  int speed = module.initial_speed;
  for (std::uint8_t pattern : module.Orders()) {
    double seconds = 0.0;
    for (const auto& row : module.patterns.at(pattern).rows) {
      for (const ReadCell& cell : row) {
        if (cell.Letter() == 'A' && cell.parameter != 0) speed = cell.parameter;
        EXPECT_NE(cell.Letter(), 'T');
      }
      seconds += speed / kTicksPerSecondAtTempo125;
    }
    durations.push_back(seconds);
  }
  return durations;
}

TEST_F(ShowCues, ThirteenPositionsOfSixPointFourSecondsThenTheSlowedLastOne) {
  std::vector<double> durations = OrderDurations(module());
  ASSERT_EQ(durations.size(), 14u);
  for (int order = 0; order < 13; ++order) EXPECT_NEAR(durations[static_cast<std::size_t>(order)], 6.4, 1e-9) << order;
  // 12 rows at speed 5, then 52 at speed 64.
  EXPECT_NEAR(durations[13], 12 * 0.1 + 52 * 1.28, 1e-9);
  double total = 0.0;
  for (double d : durations) total += d;
  EXPECT_NEAR(total, 150.96, 1e-9);
}

TEST_F(ShowCues, OrderZeroIsCalmWithoutDrums) {
  for (int row = 0; row < testing::kRows; ++row) {
    for (const ReadCell& cell : AtOrder(0).rows[static_cast<std::size_t>(row)]) {
      if (!cell.HasNote()) continue;
      EXPECT_FALSE(IsDrum(cell.instrument)) << "row " << row;
      EXPECT_LE(NoteVolume(module(), cell), 32) << "row " << row;
    }
  }
}

// The first scene's glows: intensity (level div 10) x 2 of channel 6's level
// meter, which is set to the channel volume when a note starts or the volume
// changes and drops by one every 16 ms.
TEST_F(ShowCues, ChannelSixPulsesTheGlowsOnEveryBeatOfOrderOne) {
  int level = 0;
  int volume = 0;
  std::vector<int> intensity_at_row(testing::kRows);
  std::vector<int> lowest_in_row(testing::kRows);
  int ms_since_drop = 0;
  for (int row = 0; row < testing::kRows; ++row) {
    const ReadCell& cell = Cell(1, row, kKickChannel);
    if (cell.HasNote()) {
      volume = NoteVolume(module(), cell);
      level = volume;
    } else if (cell.volume >= 0 && cell.volume != volume) {
      volume = cell.volume;
      level = volume;
    }
    intensity_at_row[static_cast<std::size_t>(row)] = (level / 10) * 2;
    int lowest = level;
    for (int ms = 0; ms < 100; ++ms) {
      if (++ms_since_drop == 16) {
        ms_since_drop = 0;
        if (level > 0) --level;
      }
      lowest = std::min(lowest, level);
    }
    lowest_in_row[static_cast<std::size_t>(row)] = (lowest / 10) * 2;
  }
  for (int beat = 0; beat < 16; ++beat) {
    int row = beat * 4;
    SCOPED_TRACE("beat " + std::to_string(beat));
    EXPECT_GE(intensity_at_row[static_cast<std::size_t>(row)], 12);
    EXPECT_EQ(lowest_in_row[static_cast<std::size_t>(row + 3)], 0) << "the glows go dark before the next beat";
  }
}

TEST_F(ShowCues, AllSevenChannelsPlayFromOrderTwoExceptInTheBreakdownAndTheBuild) {
  for (int order : {2, 3, 6, 7, 8, 9, 12}) {
    std::set<int> playing;
    for (const auto& row : AtOrder(order).rows) {
      for (int c = 0; c < testing::kChannelSlots; ++c) {
        if (row[static_cast<std::size_t>(c)].HasNote()) playing.insert(c);
      }
    }
    EXPECT_EQ(playing.size(), 7u) << "order " << order;
  }
}

TEST_F(ShowCues, TheBreakdownAtOrdersFourFiveAndTenHasNoDrums) {
  for (int order : {4, 5, 10}) {
    int notes = 0;
    for (const auto& row : AtOrder(order).rows) {
      for (const ReadCell& cell : row) {
        if (!cell.HasNote()) continue;
        ++notes;
        EXPECT_FALSE(IsDrum(cell.instrument)) << "order " << order;
      }
    }
    EXPECT_GT(notes, 32) << "the pads, bass, arpeggio and lead go on";
  }
}

// The second half (orders 7 to 12) brings back more than the first half's
// three full patterns: at least four different ones, no pattern on three
// positions in a row, and not the hook, answer and climax once more.
TEST_F(ShowCues, TheSecondHalfGoesSomewhereNew) {
  const auto orders = module().Orders();
  ASSERT_GE(orders.size(), 13u);
  std::set<std::uint8_t> patterns(orders.begin() + 7, orders.begin() + 13);
  EXPECT_GE(patterns.size(), 4u);
  for (std::size_t i = 0; i + 2 < orders.size(); ++i) {
    EXPECT_FALSE(orders[i] == orders[i + 1] && orders[i + 1] == orders[i + 2]) << "order " << i;
  }
  EXPECT_FALSE(std::equal(orders.begin() + 10, orders.begin() + 13, orders.begin() + 7))
      << "orders 10 to 12 repeat orders 7 to 9";
}

TEST_F(ShowCues, RowThirtyThreeOfOrdersSixNineAndTwelveHitsAfterAStop) {
  for (int order : {6, 9, 12}) {
    SCOPED_TRACE("order " + std::to_string(order));
    int hits = 0;
    bool kick = false;
    for (int c = 0; c < 7; ++c) {
      const ReadCell& cell = Cell(order, 33, c);
      if (!cell.HasNote()) continue;
      ++hits;
      if (cell.instrument == InstrumentNumber(ShowInstrument::kKick)) kick = NoteVolume(module(), cell) == 64;
    }
    EXPECT_GE(hits, 6);
    EXPECT_TRUE(kick) << "a full-volume kick";
    for (int c = 0; c < 7; ++c) EXPECT_FALSE(Cell(order, 32, c).HasNote()) << "row 32 is silent, channel " << c;
    // Rows 28 to 31 leave only the snare's crescendo.
    for (int row = 28; row < 32; ++row) {
      for (int c = 0; c < 7; ++c) {
        const ReadCell& cell = Cell(order, row, c);
        if (cell.HasNote()) {
          EXPECT_EQ(cell.instrument, InstrumentNumber(ShowInstrument::kSnare)) << "row " << row;
        }
      }
    }
  }
}

TEST_F(ShowCues, TheLastPositionOpensWithAnAMinorChord) {
  std::set<int> pitch_classes;
  int voices = 0;
  for (int c = 0; c < 7; ++c) {
    const ReadCell& cell = Cell(13, 0, c);
    if (!cell.HasNote()) continue;
    ++voices;
    if (!IsDrum(cell.instrument)) pitch_classes.insert(cell.note & 0x0F);
  }
  EXPECT_EQ(voices, 7);
  EXPECT_EQ(pitch_classes, (std::set<int>{9, 0, 4})) << "A, C and E";
}

TEST_F(ShowCues, EveryPitchedNoteBelongsToAMinor) {
  // The natural minor scale plus G sharp, the leading note of the E major
  // chord.
  const std::set<int> scale = {9, 11, 0, 2, 4, 5, 7, 8};
  for (const ReadPattern& pattern : module().patterns) {
    for (const auto& row : pattern.rows) {
      for (const ReadCell& cell : row) {
        if (cell.HasNote() && !IsDrum(cell.instrument)) {
          EXPECT_EQ(scale.count(cell.note & 0x0F), 1u) << int(cell.note);
        }
      }
    }
  }
}

}  // namespace
}  // namespace prism::artgen
