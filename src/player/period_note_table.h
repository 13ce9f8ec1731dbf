#pragma once
// MOD periods into note bytes (octave in the high nibble, semitone 0..11 in
// the low one). A tracker's period is rarely exactly one of the reference
// periods, so each period maps to the note whose reference period is the
// largest one not above it.

#include <array>
#include <cstdint>

namespace prism::player {

// Periods 0..906: the reference periods run from 856 (C of octave 3) down
// to 56 (B of octave 6); larger periods are halved into this range first.
inline constexpr std::uint16_t kPeriodNoteEntries = 907;
// Periods below the smallest reference period (56) play as C of octave 7.
inline constexpr std::uint8_t kPeriodBelowTable = 0x70;

extern const std::array<std::uint8_t, kPeriodNoteEntries> PeriodNoteTable;

// The note of a period as a MOD cell gives it: 0 is no note (FFh); a
// period of 907 or more is halved, one octave down each time, until it
// falls inside the table. The octave wraps in 8 bits, as the note byte does.
std::uint8_t ModPeriodToNote(std::uint16_t period);

}  // namespace prism::player
