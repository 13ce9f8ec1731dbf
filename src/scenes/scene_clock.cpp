/*
 * Keeps the shared scene clock, whose 16-bit sum turns 32,767 + 1 into -32,768.
 */
#include "scenes/scene_clock.h"

namespace prism::scenes {

std::int16_t SceneClock = 0;

void AdvanceSceneClock(std::int16_t step) {
  SceneClock = static_cast<std::int16_t>(static_cast<std::uint16_t>(SceneClock) + static_cast<std::uint16_t>(step));
}

}  // namespace prism::scenes
