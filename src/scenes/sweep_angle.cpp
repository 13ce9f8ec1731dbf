/*
 * Keeps the shared sweep angle, whose 16-bit sum turns 32,767 + 4 into -32,765.
 */
#include "scenes/sweep_angle.h"

namespace prism::scenes {

std::int16_t SweepAngle = 0;

void AdvanceSweepAngle(std::int16_t step) {
  SweepAngle = static_cast<std::int16_t>(static_cast<std::uint16_t>(SweepAngle) + static_cast<std::uint16_t>(step));
}

}  // namespace prism::scenes
