#pragma once
// The card volume words of linear volumes 0..256. The GF1 takes volumes as
// a pseudo-float (bits 15..12 exponent, 11..4 mantissa); the base table gives,
// for each linear volume i, the word whose amplitude is close to i/256 of
// entry 256's, and StartPlayback scales it by the amplification.

#include <array>
#include <cstdint>

#include "player/player_state.h"

namespace prism::player {

extern const std::array<std::uint16_t, kVolumeTableEntries> VolumeTableBase;

// Card volume words are kept below the card's top word.
inline constexpr std::uint16_t kTopVolumeWord = 0xFFF0;

// VolumeTable := base[0], then base[0] + (base[i] - base[0]) x k / 64 for
// i = 1..256, in 32 bits, saturating at FFF0h (factors above about 66/64
// would otherwise wrap past 16 bits).
void RebuildVolumeTable(std::uint32_t k);

// The amplification factor k (of 64) for a StartPlayback amplification
// argument: amplification + 16, or with 255 the factor for the song's
// channel count.
std::uint32_t AmplificationFactor(std::uint8_t amplification, std::uint16_t played_channels);

// The linear amplitude (of 1) that a card volume word stands for.
double VolumeWordAmplitude(std::uint16_t word);

}  // namespace prism::player
