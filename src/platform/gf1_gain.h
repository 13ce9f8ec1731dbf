#pragma once
// The GF1's gain curves as linear factors: the 12-bit volume index as the
// pseudo-float it is (4-bit exponent, 8-bit mantissa), and the card's
// constant-power pan law.

#include <array>
#include <cstdint>

namespace prism::platform {

// gain(V12) = (256 + m) x 2^e / 2^24 with e = V12 >> 8 and m = V12 & FFh, so
// full scale is 511/512 and V12 = 0 is silence. The value is a float whose
// exponent is e and whose top mantissa bits are m: V12 << 15 lands them in
// place, and 111 << 23 is the exponent bias that makes 2^e / 2^16 of it.
// Every such gain is exact in a float. (The compiler's builtin, which
// std::bit_cast is made of: the web build's C++ library has no bit_cast.)
inline float VolumeGain(std::int32_t v12) {
  constexpr std::int32_t kBias = 111 << 23;
  const float gain = __builtin_bit_cast(float, (v12 << 15) + kBias);
  return v12 == 0 ? 0.0f : gain;
}

struct Gf1PanLaw {
  // Left and right factors of pan positions 0 (hard left) to 15 (hard
  // right): sqrt((15 - p) / 15) and sqrt(p / 15), the card's own
  // attenuation table, centred between 7 and 8.
  std::array<float, 16> left{};
  std::array<float, 16> right{};
};

const Gf1PanLaw& PanLaw();

// The 12-bit volume index of a register 09h word (bits 15-4).
constexpr std::uint16_t VolumeIndexOf(std::uint16_t volume_word) { return static_cast<std::uint16_t>(volume_word >> 4); }

}  // namespace prism::platform
