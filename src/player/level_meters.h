#pragma once
// The level meters that the scenes follow: each falls by 1 every 16
// interrupts, and a note's trigger flag lasts 96 interrupts at most. Runs in
// interrupt context.

#include <cstdint>

namespace prism::player {

void AgeLevelMeters();
// The channel's Level, as pass B sets it from the volume. Levels are set
// here rather than in the channel, so that the meters know which channels
// have anything to age.
void SetLevel(std::uint8_t channel, std::uint8_t level);
// A note started on the channel: its LevelTimer starts again from 0.
void RestartLevelTimer(std::uint8_t channel);
// Every channel's LevelTimer at 0, as after a reset of the channels.
void ResetLevelTimers();

}  // namespace prism::player
