/*
 * Port numbers for programming the interval timer, and the interrupt line its channel 0 raises.
 */
#pragma once
#include <cstdint>

namespace prism::platform {
// The 8253/8254 interval timer.
inline constexpr std::uint16_t kPitChannel0 = 0x40;
inline constexpr std::uint16_t kPitChannel2 = 0x42;
inline constexpr std::uint16_t kPitControl = 0x43;
inline constexpr int kTimerIrq = 0;
}  // namespace prism::platform
