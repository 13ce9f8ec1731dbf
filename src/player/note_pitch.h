#pragma once
// The pitch model: a note's internal period, the card frequency word of a
// period, the note of a period, and the set-up of a new note's pitch.
//
// A period is 4 x the Amiga period of the note for an 8,363 Hz sample and
// scales with the sample's PeriodScale (the channel's ChannelScale); note 40h
// of an 8,363 Hz sample has period 1,712. Runs in interrupt context.

#include <cstdint>

#include "player/player_state.h"

namespace prism::player {

inline constexpr std::uint8_t kTopOctave = 9;
inline constexpr std::uint8_t kSemitonesPerOctave = 12;

struct Note {
  std::uint8_t semitone = 0;
  std::uint8_t octave = 0;
};

// (scale x PeriodTable[semitone x 64 + fine]) / 256 shifted right by the
// octave. The product is formed in 64 bits, and the result is never below 1,
// so that it can always be divided into the rate factor.
std::uint32_t PeriodOfNote(std::uint32_t scale, std::uint8_t semitone, std::uint8_t fine, std::uint8_t octave);

// RateFactor div period, saturating at FFFFh; a period of 0 counts as 1.
std::uint16_t FrequencyWord(std::uint32_t period);

// Adds n semitones; past octave 9 the note stays at semitone 11 of octave 10
// (the arpeggio's rule).
Note AddSemitones(Note note, std::uint8_t n);

// A written note with the channel's relative note applied: one wrap of the
// semitone into 0..11, the octave limited to 0..9.
Note ApplyRelativeNote(const ChannelState& channel, std::uint8_t semitone, std::uint8_t octave);

// Period, limits and frequency word of a note that starts.
void NotePitchSetup(ChannelState& channel);

// PlaySemitone, PlayOctave (period mode), NoteSemitone and NoteOctave from
// Period.
void PeriodToNote(ChannelState& channel);

}  // namespace prism::player
