#pragma once
// The fixed tables of the pitch model: internal periods over one octave in
// 1/64 semitone steps, the semitone of a normalised period, and the five
// waveforms of vibrato, tremolo and auto-vibrato.

#include <array>
#include <cstdint>

namespace prism::player {

// Entry i = round(1,712 x 2^(-i / 768)): 12 semitones of 64 fine steps and
// the octave's end (856) at 768.
inline constexpr std::uint16_t kPeriodTableEntries = 769;
inline constexpr std::uint16_t kFineStepsPerSemitone = 64;
extern const std::array<std::uint16_t, kPeriodTableEntries> PeriodTable;

// Semitone of a period normalised to n = 0..1,813 (octave 9 upwards).
inline constexpr std::uint16_t kSemitoneTableEntries = 1'814;
extern const std::array<std::uint8_t, kSemitoneTableEntries> SemitoneTable;

enum WaveformNumber : std::uint8_t {
  kSineWave = 0,
  kRampDownWave = 1,
  kSquareWave = 2,
  kRandomWave = 3,
  kRampUpWave = 4,
};
inline constexpr std::uint16_t kWaveformEntries = 256;
extern const std::array<std::array<std::int16_t, kWaveformEntries>, 5> WaveformTables;

// The table of a vibrato or tremolo waveform number; numbers above 3 fold
// onto 0..3 (AND 3), so every number names a table.
const std::int16_t* CommandWaveform(std::uint8_t number);
// The table of an XM auto-vibrato type (also taken AND 3): sine, square,
// ramp up, ramp down.
const std::int16_t* AutoVibratoWaveform(std::uint8_t type);

}  // namespace prism::player
