/*
 * Computes the player's pitch and waveform tables once, during static initialisation, and hands
 * out pointers into the waveform set. Each builder fills a local array and returns it to
 * initialise a const global, so playback does lookups instead of floating-point work. Static
 * initialisers in other source files must not read these tables, since the order between files is
 * not fixed.
 */
#include "player/pitch_tables.h"

#include <cmath>
#include <numbers>

namespace prism::player {

namespace {

std::array<std::uint16_t, kPeriodTableEntries> BuildPeriodTable() {
  std::array<std::uint16_t, kPeriodTableEntries> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The index becomes a double before the minus sign, because negating the unsigned index would
    // wrap. Entry 64, one semitone down, is 1616.
    table[i] = static_cast<std::uint16_t>(std::lround(1712.0 * std::exp2(-static_cast<double>(i) / 768.0)));
  }
  return table;
}

// Lower bounds of semitones 1..11: four times the MOD periods of one octave.
constexpr std::array<std::uint16_t, 11> kSemitoneFloors = {1712, 1616, 1524, 1440, 1356, 1280,
                                                           1208, 1140, 1076, 1016, 960};

std::array<std::uint8_t, kSemitoneTableEntries> BuildSemitoneTable() {
  std::array<std::uint8_t, kSemitoneTableEntries> table{};
  for (std::size_t n = 0; n < table.size(); ++n) {
    std::uint8_t semitone = 11;
    // The floors fall, so the first one that n reaches decides: 1700 misses 1712 but reaches 1616
    // and gives 1. Below 960 the preset 11 stands.
    for (std::uint8_t s = 0; s < kSemitoneFloors.size(); ++s) {
      if (n >= kSemitoneFloors[s]) {
        semitone = s;
        break;
      }
    }
    table[n] = semitone;
  }
  return table;
}

// The random waveform is a fixed table of our own, made by a private
// generator: it must never draw on the show's random sequence, whose values
// the scenes depend on.
std::array<std::int16_t, kWaveformEntries> BuildRandomWave() {
  std::array<std::int16_t, kWaveformEntries> table{};
  // The seed must not be zero: xorshift maps zero to itself, and every entry would be -256.
  std::uint32_t state = 0x5EED'1234u;
  for (auto& entry : table) {
    // xorshift32
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    entry = static_cast<std::int16_t>(static_cast<std::int32_t>(state >> 23) - 256);  // 0..511 - 256
  }
  return table;
}

std::array<std::array<std::int16_t, kWaveformEntries>, 5> BuildWaveforms() {
  std::array<std::array<std::int16_t, kWaveformEntries>, 5> tables{};
  for (int i = 0; i < kWaveformEntries; ++i) {
    const auto at = static_cast<std::size_t>(i);
    tables[kSineWave][at] =
        static_cast<std::int16_t>(std::lround(256.0 * std::sin(2.0 * std::numbers::pi * i / kWaveformEntries)));
    // Runs from 256 down to -254; the ramp up mirrors it from -256 to 254.
    tables[kRampDownWave][at] = static_cast<std::int16_t>(256 - 2 * i);
    tables[kSquareWave][at] = static_cast<std::int16_t>(i < 128 ? 256 : -256);
    tables[kRampUpWave][at] = static_cast<std::int16_t>(-256 + 2 * i);
  }
  tables[kRandomWave] = BuildRandomWave();
  return tables;
}

}  // namespace

const std::array<std::uint16_t, kPeriodTableEntries> PeriodTable = BuildPeriodTable();
const std::array<std::uint8_t, kSemitoneTableEntries> SemitoneTable = BuildSemitoneTable();
const std::array<std::array<std::int16_t, kWaveformEntries>, 5> WaveformTables = BuildWaveforms();

// The mask keeps kRampUpWave (4) out of reach here: number 4 gives the sine.
const std::int16_t* CommandWaveform(std::uint8_t number) { return WaveformTables[number & 3].data(); }

const std::int16_t* AutoVibratoWaveform(std::uint8_t type) {
  static constexpr std::array<std::uint8_t, 4> kTableOfType = {kSineWave, kSquareWave, kRampUpWave, kRampDownWave};
  return WaveformTables[kTableOfType[type & 3]].data();
}

}  // namespace prism::player
