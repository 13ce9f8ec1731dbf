#include "scenes/wave_texture.h"

#include "scenes/wave_tables.h"

namespace prism::scenes {

namespace {

// The row stride of the mirrored layout: one less than the texture's width.
constexpr std::uint16_t kWaveRowStride = 255;
constexpr std::uint16_t kWaveQuadrant = 128;

}  // namespace

void BuildWaveTexture(platform::Segment& texture, std::uint8_t c) {
  const WaveTable& s = WaveTables.sine;
  const WaveTable& k = WaveTables.cosine;
  for (std::uint16_t y = 0; y < kWaveQuadrant; ++y) {
    const auto top_row = static_cast<std::uint16_t>(y * kWaveRowStride);
    const auto bottom_row = static_cast<std::uint16_t>((255 - y) * kWaveRowStride);
    for (std::uint16_t x = 0; x < kWaveQuadrant; ++x) {
      // Only the low byte of the signed sum is kept.
      const int sum = s[x + y] + s[c] + k[y] + s[x] + k[y + c] + s[c + x];
      const auto w = static_cast<std::uint8_t>(sum);
      texture[static_cast<std::uint16_t>(top_row + x)] = w;
      texture[static_cast<std::uint16_t>(top_row + 255 - x)] = w;
      texture[static_cast<std::uint16_t>(bottom_row + x)] = w;
      texture[static_cast<std::uint16_t>(bottom_row + 255 - x)] = w;
    }
  }
}

}  // namespace prism::scenes
