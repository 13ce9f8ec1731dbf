#pragma once
// The angle that the ripple relief runs its wandering ring source on and the
// bump-mapped picture circles its light with.

#include <cstdint>

namespace prism::scenes {

// Signed 16-bit. The ripple relief sets it to 0 and adds 4 a frame; the
// bump-mapped picture carries on from whatever it finds and adds 5.
extern std::int16_t SweepAngle;

// SweepAngle += step, wrapping as a 16-bit register does.
void AdvanceSweepAngle(std::int16_t step);

}  // namespace prism::scenes
