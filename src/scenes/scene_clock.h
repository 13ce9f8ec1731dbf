#pragma once
// The clock that the last three scenes run their motion on.

#include <cstdint>

namespace prism::scenes {

// Signed 16-bit; 0 at program start. The tunnel starts on it as it is and
// sets it to 0 in its second phase, the petal scene sets it to 0, and the
// glowing balls carry on from where the petals left it.
extern std::int16_t SceneClock;

// SceneClock += step, wrapping as a 16-bit register does.
void AdvanceSceneClock(std::int16_t step);

}  // namespace prism::scenes
