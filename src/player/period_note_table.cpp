#include "player/period_note_table.h"

#include <cstddef>

#include "player/packed_row.h"

namespace prism::player {

namespace {

// Amiga periods of octaves 3 to 6, C to B.
inline constexpr std::uint8_t kFirstOctave = 3;
inline constexpr std::array<std::array<std::uint16_t, 12>, 4> kReferencePeriods = {{
    {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453},
    {428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226},
    {214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113},
    {107, 101, 95, 90, 85, 80, 75, 71, 67, 63, 60, 56},
}};

constexpr std::array<std::uint8_t, kPeriodNoteEntries> BuildPeriodNoteTable() {
  std::array<std::uint8_t, kPeriodNoteEntries> table{};
  for (std::size_t p = 0; p < table.size(); ++p) {
    // The references fall as the note rises, so the last one not above p
    // in this order is the largest such period.
    std::uint8_t note = kPeriodBelowTable;
    bool found = false;
    for (std::size_t octave = 0; octave < kReferencePeriods.size() && !found; ++octave) {
      for (std::size_t semitone = 0; semitone < 12; ++semitone) {
        if (kReferencePeriods[octave][semitone] <= p) {
          note = static_cast<std::uint8_t>((kFirstOctave + octave) * 16 + semitone);
          found = true;
          break;
        }
      }
    }
    table[p] = note;
  }
  return table;
}

}  // namespace

const std::array<std::uint8_t, kPeriodNoteEntries> PeriodNoteTable = BuildPeriodNoteTable();

std::uint8_t ModPeriodToNote(std::uint16_t period) {
  if (period == 0) return kNoNote;
  std::uint8_t octave_shift = 0;
  while (period >= kPeriodNoteEntries) {
    period = static_cast<std::uint16_t>(period / 2);
    // One octave lower per halving: -1 in the note byte's high nibble.
    octave_shift = static_cast<std::uint8_t>(octave_shift - 0x10);
  }
  return static_cast<std::uint8_t>(PeriodNoteTable[period] + octave_shift);
}

}  // namespace prism::player
