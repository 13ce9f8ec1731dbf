// The level meters age every channel at once, visiting only the live
// channels whose step falls on an interrupt; that gives the levels and
// trigger flags of the rule applied to 32 counters, interrupt by interrupt.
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
// channel (its level back to 64, its trigger flag set), pass B sets a
// channel's level from its volume without a note, or every channel is
// reset.
enum class EventKind { kNote, kLevel, kReset };
struct Event {
  int at;
  EventKind kind;
  int channel = 0;
  std::uint8_t level = 0;
};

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
  SetLevel(channel, 64);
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
  // aged in another's place shows; some channels start with nothing to age.
  for (std::uint8_t c = 0; c < kMaxChannels; ++c) {
    const auto level = static_cast<std::uint8_t>(c % 4 == 3 ? 0 : 3 * c);
    SetLevel(c, level);
    Channels[c].Triggered = c % 2;
    reference.level[c] = level;
    reference.triggered[c] = c % 2;
  }
  for (int interrupt = 1; interrupt <= test.interrupts; ++interrupt) {
    AgeLevelMeters();
    reference.Age();
    for (const Event& event : test.events) {
      if (event.at != interrupt) continue;
      const auto channel = static_cast<std::uint8_t>(event.channel);
      switch (event.kind) {
        case EventKind::kNote: StartNote(reference, channel); break;
        case EventKind::kLevel:
          SetLevel(channel, event.level);
          reference.level[channel] = event.level;
          break;
        case EventKind::kReset:
          ResetLevelTimers();
          reference.timer.fill(0);
          break;
      }
    }
    for (std::uint8_t c = 0; c < kMaxChannels; ++c) {
      ASSERT_EQ(Channels[c].Level.load(), reference.level[c]) << "channel " << int{c} << " after interrupt " << interrupt;
      ASSERT_EQ(Channels[c].Triggered.load(), reference.triggered[c])
          << "channel " << int{c} << " after interrupt " << interrupt;
    }
  }
}

std::vector<Event> EveryChannelAtItsOwnInterrupt() {
  std::vector<Event> events;
  for (int c = 0; c < kMaxChannels; ++c) events.push_back({5 + 7 * c, EventKind::kNote, c});
  return events;
}

constexpr EventKind kNote = EventKind::kNote;
constexpr EventKind kLevel = EventKind::kLevel;
constexpr EventKind kReset = EventKind::kReset;

INSTANTIATE_TEST_SUITE_P(
    Schedules, LevelMeterAgeing,
    ::testing::Values(
        AgeingCase{"no note", 400, {}},
        AgeingCase{"one note between two steps", 400, {{9, kNote, 4}}},
        AgeingCase{"two notes in one step on one channel", 400, {{20, kNote, 31}, {27, kNote, 31}}},
        AgeingCase{"a note where its timer wraps", 400, {{96, kNote, 0}, {192, kNote, 0}, {200, kNote, 1}}},
        AgeingCase{"a note on the interrupt of a step", 300, {{16, kNote, 2}, {32, kNote, 3}, {33, kNote, 3}}},
        AgeingCase{"every channel at its own interrupt", 600, EveryChannelAtItsOwnInterrupt()},
        AgeingCase{"levels set on channels with nothing left to age", 900,
                   {{5, kNote, 6}, {700, kLevel, 6, 40}, {701, kLevel, 3, 2}, {850, kLevel, 7, 9}}},
        AgeingCase{"a level set while the trigger flag lasts", 300,
                   {{10, kNote, 12}, {50, kLevel, 12, 30}, {90, kLevel, 12, 0}, {120, kNote, 12}}},
        AgeingCase{"the channels reset between notes", 500,
                   {{3, kNote, 7}, {11, kNote, 8}, {50, kReset}, {61, kNote, 7}, {130, kReset}, {300, kLevel, 9, 5}}}),
    prism::testing::ByCaseName{});

}  // namespace
}  // namespace prism::player::testing
