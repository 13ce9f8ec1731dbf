#pragma once
// The GF1's gain curves: the 12-bit volume index as a pseudo-float (4-bit
// exponent, 8-bit mantissa) and the constant-power pan law, both as Q16
// linear factors.

#include <array>
#include <cstdint>

namespace prism::platform {

inline constexpr int kGainFractionBits = 16;
inline constexpr std::uint32_t kUnityGain = 1u << kGainFractionBits;

struct Gf1GainTables {
  // gain(V12) = (256 + m) x 2^e / 2^24 with e = V12 >> 8 and m = V12 & FFh,
  // so full scale is 511/512; V12 = 0 is silence.
  std::array<std::uint32_t, 4096> volume{};
  // Left and right factors of pan positions 0 (hard left) to 15 (hard
  // right): sqrt((15 - p) / 15) and sqrt(p / 15), the card's own
  // attenuation table, centred between 7 and 8.
  std::array<std::uint32_t, 16> pan_left{};
  std::array<std::uint32_t, 16> pan_right{};
};

const Gf1GainTables& Gf1Gains();

// The 12-bit volume index of a register 09h word (bits 15-4).
constexpr std::uint16_t VolumeIndexOf(std::uint16_t volume_word) { return static_cast<std::uint16_t>(volume_word >> 4); }

}  // namespace prism::platform
