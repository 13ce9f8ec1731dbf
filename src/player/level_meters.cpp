#include "player/level_meters.h"

#include <array>
#include <bit>

#include "player/player_state.h"

namespace prism::player {

namespace {

constexpr std::uint8_t kTriggerInterrupts = 96;
constexpr std::uint8_t kStepInterrupts = 16;
constexpr std::uint32_t kEveryChannel = 0xFFFF'FFFFu;
static_assert(kMaxChannels == 32, "one bit per channel in a 32-bit mask");
static_assert(kTriggerInterrupts % kStepInterrupts == 0, "a timer's wrap keeps its phase");

// Every channel's LevelTimer counts the same interrupts, so they are kept as
// one count of the interrupts aged and, per channel, the count at which its
// timer was last 0: the timer is the 8-bit difference. A timer's low 4 bits
// come back to 0 whenever the count's low 4 bits come back to where they
// were at its start (96 is a whole number of 16s), so the channels are
// filed by that phase and an interrupt visits only the channels of its own.
//
// Of those it visits only the live ones: a channel whose Level and
// Triggered are both 0 has nothing to age. Its timer then goes unwatched,
// but where it wraps matters only while Triggered is 1, which a note sets
// together with a new start; its phase, which a level set later steps on,
// stays in its filing.
std::uint8_t aged = 0;
std::array<std::uint8_t, kMaxChannels> timer_start{};
std::array<std::uint32_t, kStepInterrupts> channels_of_phase = {kEveryChannel};
std::uint32_t live_channels = 0;

std::uint8_t PhaseOf(std::uint8_t count) { return count % kStepInterrupts; }
std::uint8_t LevelTimer(std::uint8_t channel) { return static_cast<std::uint8_t>(aged - timer_start[channel]); }

}  // namespace

void AgeLevelMeters() {
  ++aged;
  std::uint32_t due = channels_of_phase[PhaseOf(aged)] & live_channels;
  while (due != 0) {
    const auto c = static_cast<std::uint8_t>(std::countr_zero(due));
    due &= due - 1;
    ChannelState& ch = Channels[c];
    if (ch.Level != 0) ch.Level -= 1;
    if (LevelTimer(c) >= kTriggerInterrupts) {
      timer_start[c] = aged;
      ch.Triggered = 0;
    }
    if (ch.Level == 0 && ch.Triggered == 0) live_channels &= ~(1u << c);
  }
}

void SetLevel(std::uint8_t channel, std::uint8_t level) {
  Channels[channel].Level = level;
  if (level != 0) live_channels |= 1u << channel;
}

void RestartLevelTimer(std::uint8_t channel) {
  const std::uint32_t bit = 1u << channel;
  channels_of_phase[PhaseOf(timer_start[channel])] &= ~bit;
  timer_start[channel] = aged;
  channels_of_phase[PhaseOf(aged)] |= bit;
  live_channels |= bit;
}

void ResetLevelTimers() {
  timer_start.fill(aged);
  channels_of_phase.fill(0);
  channels_of_phase[PhaseOf(aged)] = kEveryChannel;
  // Whatever the channels hold now is aged from here on.
  live_channels = kEveryChannel;
}

}  // namespace prism::player
