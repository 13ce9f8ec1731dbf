#include "platform/gf1_gain.h"

#include <cmath>

namespace prism::platform {

namespace {

Gf1GainTables MakeTables() {
  Gf1GainTables tables;
  for (std::uint32_t v12 = 1; v12 < tables.volume.size(); ++v12) {
    const std::uint32_t exponent = v12 >> 8;
    const std::uint32_t mantissa = v12 & 0xFF;
    // (256 + m) << e is the gain in units of 2^-24; dropping 8 bits gives Q16.
    tables.volume[v12] = ((256 + mantissa) << exponent) >> (24 - kGainFractionBits);
  }
  // The card attenuates by 128 x log2(15 / p) volume steps of 1/256 octave,
  // which is the square root of p / 15 as a linear factor. Position 0 mutes
  // the right side and 15 the left.
  for (int position = 0; position < 16; ++position) {
    const double right = std::sqrt(position / 15.0);
    const double left = std::sqrt((15 - position) / 15.0);
    tables.pan_left[position] = static_cast<std::uint32_t>(std::lround(left * kUnityGain));
    tables.pan_right[position] = static_cast<std::uint32_t>(std::lround(right * kUnityGain));
  }
  return tables;
}

}  // namespace

const Gf1GainTables& Gf1Gains() {
  static const Gf1GainTables tables = MakeTables();
  return tables;
}

}  // namespace prism::platform
