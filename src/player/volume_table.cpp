#include "player/volume_table.h"

#include <algorithm>
#include <cmath>

namespace prism::player {

namespace {

struct FixedEntry {
  std::uint16_t index;
  std::uint16_t word;
};

// The entries that are given; the others are filled between them.
constexpr std::array<FixedEntry, 13> kFixedEntries = {{
    {0, 0x4000},
    {1, 0x7000},
    {2, 0x7FF0},
    {3, 0x8FF0},
    {4, 0x9400},
    {8, 0xA600},
    {16, 0xB700},
    {32, 0xC780},
    {64, 0xD7C0},
    {128, 0xE7E0},
    {192, 0xF1F0},
    {255, 0xF7E0},
    {256, 0xF7F0},
}};

constexpr std::uint32_t kVolumeIndices = 4096;

double IndexAmplitude(std::uint32_t index) { return VolumeWordAmplitude(static_cast<std::uint16_t>(index << 4)); }

// The card's 12-bit volume index nearest to an amplitude, the lower one of
// two as near. The amplitude rises with the index, so the nearest is one of
// the two either side of the first index that reaches the amplitude, found
// by halving instead of by trying all 4,096 for each of some 250 entries (a
// million tries at every program's start).
std::uint16_t NearestVolumeIndex(double amplitude) {
  std::uint32_t low = 1;
  std::uint32_t high = kVolumeIndices;
  while (low < high) {
    const std::uint32_t middle = (low + high) / 2;
    if (IndexAmplitude(middle) < amplitude) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  std::uint32_t best = low - 1;
  if (low < kVolumeIndices && std::abs(IndexAmplitude(low) - amplitude) < std::abs(IndexAmplitude(best) - amplitude)) {
    best = low;
  }
  return static_cast<std::uint16_t>(best);
}

std::array<std::uint16_t, kVolumeTableEntries> BuildBase() {
  std::array<std::uint16_t, kVolumeTableEntries> base{};
  const double full = VolumeWordAmplitude(kFixedEntries.back().word);
  for (std::size_t f = 0; f + 1 < kFixedEntries.size(); ++f) {
    const FixedEntry low = kFixedEntries[f];
    const FixedEntry high = kFixedEntries[f + 1];
    base[low.index] = low.word;
    for (std::uint16_t i = static_cast<std::uint16_t>(low.index + 1); i < high.index; ++i) {
      const auto index = NearestVolumeIndex(full * i / kFullOutVolume);
      // Kept between the given neighbours, so the table never falls.
      const auto word = static_cast<std::uint16_t>(index << 4);
      base[i] = std::clamp(word, low.word, high.word);
    }
  }
  base[kFixedEntries.back().index] = kFixedEntries.back().word;
  return base;
}

constexpr std::array<std::uint8_t, kMaxChannels + 1> kAmplificationTable = {
    64, 64, 64, 64, 64, 64, 63, 63, 62, 62, 61, 61, 60, 60, 59, 59, 58,
    58, 58, 57, 57, 57, 56, 56, 56, 56, 55, 55, 55, 55, 54, 54, 54};

}  // namespace

double VolumeWordAmplitude(std::uint16_t word) {
  const unsigned index = word >> 4;
  if (index == 0) return 0.0;
  const unsigned exponent = index >> 8;
  const unsigned mantissa = index & 0xFF;
  return std::ldexp(256.0 + mantissa, static_cast<int>(exponent)) / 16'777'216.0;
}

const std::array<std::uint16_t, kVolumeTableEntries> VolumeTableBase = BuildBase();

void RebuildVolumeTable(std::uint32_t k) {
  const std::uint32_t floor = VolumeTableBase[0];
  VolumeTable[0] = VolumeTableBase[0];
  for (std::size_t i = 1; i < VolumeTable.size(); ++i) {
    const std::uint32_t word = floor + ((VolumeTableBase[i] - floor) * k) / 64;
    VolumeTable[i] = static_cast<std::uint16_t>(std::min<std::uint32_t>(word, kTopVolumeWord));
  }
}

std::uint32_t AmplificationFactor(std::uint8_t amplification, std::uint16_t played_channels) {
  if (amplification != 255) return std::uint32_t{amplification} + 16;
  // The table is indexed by 1..32 channels; a song without channels takes
  // the one-channel factor.
  const std::uint16_t channels = std::clamp<std::uint16_t>(played_channels, 1, kMaxChannels);
  return kAmplificationTable[channels];
}

}  // namespace prism::player
