#pragma once
// Pitch factors of samples: the C2 speed for a fine-tune, and the factor
// relative to 8,363 Hz that the period arithmetic uses.

#include <array>
#include <cstdint>

namespace prism::player {

// C2 speed for fine-tune f (in 1/128 semitone steps) at index 128 + f.
extern const std::array<std::uint16_t, 256> FineTuneTable;

// 8,363 x 4,096: a sample at 8,363 Hz gets the factor 4,096.
inline constexpr std::uint32_t kPeriodScaleDividend = 34'254'848;
std::uint32_t PeriodScale(std::uint16_t c2_speed);

}  // namespace prism::player
