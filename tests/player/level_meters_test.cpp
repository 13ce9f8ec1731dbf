// The level meters age every channel at once, visiting only the channels
// whose step falls on an interrupt; that gives the levels, trigger flags and
// timers of the rule applied to 32 counters, interrupt by interrupt.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "player/level_meters.h"
#include "player/player_state.h"
#include "support/case_name.h"

namespace prism::player::testing {
namespace {

// What happens after the ageing of interrupt `at`: a note starts on a
// channel (its level back to 64, its trigger flag set), or every channel is
// reset.
struct Event {
  int at;
  int channel;  // kEveryChannelReset: all of them
};
constexpr int kEveryChannelReset = -1;

struct AgeingCase {
  const char* name;
  int interrupts;
  std::vector<Event> events;
};

// The rule itself, on counters of its own.
struct Reference {
  std::array<std::uint8_t, kMaxChannels> timer{};
  std::array<std::uint8_t, kMaxChannels> level{};
  std::array<std::uint8_t, kMaxChannels> triggered{};

  void Age() {
    for (std::size_t c = 0; c < kMaxChannels; ++c) {
      ++timer[c];
      if ((timer[c] & 0x0F) != 0) continue;
      if (level[c] != 0) --level[c];
      if (timer[c] >= 96) {
        timer[c] = 0;
        triggered[c] = 0;
      }
    }
  }
};

void StartNote(Reference& reference, int c) {
  const auto channel = static_cast<std::uint8_t>(c);
  Channels[channel].Level = 64;
  Channels[channel].Triggered = 1;
  RestartLevelTimer(channel);
  reference.level[channel] = 64;
  reference.triggered[channel] = 1;
  reference.timer[channel] = 0;
}

class LevelMeterAgeing : public ::testing::TestWithParam<AgeingCase> {
 protected:
  void TearDown() override {
    for (ChannelState& ch : Channels) ch = ChannelState{};
    ResetLevelTimers();
  }
};

TEST_P(LevelMeterAgeing, MatchesTheRuleAppliedToEveryChannelEachInterrupt) {
  const AgeingCase& test = GetParam();
  Reference reference;
  ResetLevelTimers();
  // Levels and flags that differ from channel to channel, so that a channel
  // aged in another's place shows.
  for (std::uint8_t c = 0; c < kMaxChannels; ++c) {
    Channels[c].Level = static_cast<std::uint8_t>(3 * c);
    Channels[c].Triggered = c % 2;
    reference.level[c] = static_cast<std::uint8_t>(3 * c);
    reference.triggered[c] = c % 2;
  }
  for (int interrupt = 1; interrupt <= test.interrupts; ++interrupt) {
    AgeLevelMeters();
    reference.Age();
    for (const Event& event : test.events) {
      if (event.at != interrupt) continue;
      if (event.channel == kEveryChannelReset) {
        ResetLevelTimers();
        reference.timer.fill(0);
      } else {
        StartNote(reference, event.channel);
      }
    }
    for (std::uint8_t c = 0; c < kMaxChannels; ++c) {
      ASSERT_EQ(LevelTimer(c), reference.timer[c]) << "channel " << int{c} << " after interrupt " << interrupt;
      ASSERT_EQ(Channels[c].Level.load(), reference.level[c]) << "channel " << int{c} << " after interrupt " << interrupt;
      ASSERT_EQ(Channels[c].Triggered.load(), reference.triggered[c])
          << "channel " << int{c} << " after interrupt " << interrupt;
    }
  }
}

std::vector<Event> EveryChannelAtItsOwnInterrupt() {
  std::vector<Event> events;
  for (int c = 0; c < kMaxChannels; ++c) events.push_back({5 + 7 * c, c});
  return events;
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, LevelMeterAgeing,
    ::testing::Values(
        AgeingCase{"no note", 400, {}},
        AgeingCase{"one note between two steps", 400, {{9, 4}}},
        AgeingCase{"two notes in one step on one channel", 400, {{20, 31}, {27, 31}}},
        AgeingCase{"a note where its timer wraps", 400, {{96, 0}, {192, 0}, {200, 1}}},
        AgeingCase{"a note on the interrupt of a step", 300, {{16, 2}, {32, 3}, {33, 3}}},
        AgeingCase{"every channel at its own interrupt", 600, EveryChannelAtItsOwnInterrupt()},
        AgeingCase{"the channels reset between notes", 500,
                   {{3, 7}, {11, 8}, {50, kEveryChannelReset}, {61, 7}, {130, kEveryChannelReset}}}),
    prism::testing::ByCaseName{});

}  // namespace
}  // namespace prism::player::testing
