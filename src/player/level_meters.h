#pragma once
// The level meters that the scenes follow: each falls by 1 every 16
// interrupts, and a note's trigger flag lasts 96 interrupts at most. Runs in
// interrupt context.

#include <cstdint>

namespace prism::player {

void AgeLevelMeters();
// A note started on the channel: its LevelTimer starts again from 0.
void RestartLevelTimer(std::uint8_t channel);
// Every channel's LevelTimer at 0, as after a reset of the channels.
void ResetLevelTimers();
// The channel's LevelTimer: interrupts aged since it was last 0 (0..96).
std::uint8_t LevelTimer(std::uint8_t channel);

}  // namespace prism::player
