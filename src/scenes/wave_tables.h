#pragma once
// The two wave tables: sixty times the sine and the cosine of every second
// degree, as signed bytes. The tunnel and the disc build their wave texture
// from them; the interference scene sums them over the whole screen.

#include <array>
#include <cstdint>

namespace prism::scenes {

// Indices 0 to 1,360. The wave texture reads at most index 254 and the
// interference pattern at most 520; the tables are built whole all the same.
inline constexpr std::uint16_t kWaveTableEntries = 1361;
inline constexpr std::int16_t kWaveAmplitude = 60;

using WaveTable = std::array<std::int8_t, kWaveTableEntries>;

struct WaveTableSet {
  // Entry i: Round(60 x sin(2i degrees)).
  WaveTable sine;
  // Entry i: Round(60 x cos(2i degrees)).
  WaveTable cosine;
};

// Computed again by every scene that uses them, when it starts.
extern WaveTableSet WaveTables;

void ComputeWaveTables();

}  // namespace prism::scenes
