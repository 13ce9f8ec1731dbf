#include "scenes/wave_tables.h"

#include "scenes/scene_sine.h"

namespace prism::scenes {

WaveTableSet WaveTables{};

void ComputeWaveTables() {
  for (std::uint16_t i = 0; i < kWaveTableEntries; ++i) {
    const std::int32_t degrees = 2 * static_cast<std::int32_t>(i);
    // |60 x sin| never exceeds 60, so the value fits a signed byte.
    WaveTables.sine[i] = static_cast<std::int8_t>(SceneSine(kWaveAmplitude, degrees));
    WaveTables.cosine[i] = static_cast<std::int8_t>(SceneCosine(kWaveAmplitude, degrees));
  }
}

}  // namespace prism::scenes
