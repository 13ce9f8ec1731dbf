#pragma once

// A small notation for writing the patterns by hand. A phrase is a line of
// steps separated by spaces, each step lasting a number of rows:
//   E5:3   note E in octave 5 (S3M octaves: C-4 is middle C) for 3 rows
//   C#4 Bb3  sharps and flats; a step without ":n" lasts as long as the one before
//   E5:3@40  the same with volume 40 (0..64)
//   .:2    hold: the sounding note goes on, nothing is written
//   -:2    release: the sounding note is silenced (volume 0) and time passes
//   |      bar line, for the reader only
// Phrases are checked at compile time with PhraseIsWellFormed.

#include <cstdint>
#include <string_view>
#include <vector>

#include "music/s3m_writer.h"

namespace prism::artgen {

inline constexpr int kPitchHold = -1;
inline constexpr int kPitchRelease = -2;
inline constexpr int kDefaultVolume = -1;

// Pitch as a semitone count from C-0; S3M octaves 0..9.
constexpr int Pitch(int octave, int semitone) { return octave * 12 + semitone; }

struct Step {
  int pitch = kPitchHold;
  int rows = 1;
  int volume = kDefaultVolume;

  constexpr bool operator==(const Step&) const = default;
};

namespace phrase_detail {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr void SkipSpace(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '|' || text.front() == '\n')) text.remove_prefix(1);
}

// Reads a decimal number of at most three digits; false when there is none.
constexpr bool ReadNumber(std::string_view& text, int& value) {
  int digits = 0;
  value = 0;
  while (!text.empty() && IsDigit(text.front()) && digits < 3) {
    value = value * 10 + (text.front() - '0');
    text.remove_prefix(1);
    ++digits;
  }
  return digits > 0;
}

// Semitone of a note letter within the octave, or -1.
constexpr int LetterSemitone(char c) {
  switch (c) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return -1;
  }
}

// Reads one step; `rows` carries the previous step's length in and out.
// False on anything that is not a well-formed step.
constexpr bool ReadStep(std::string_view& text, Step& step, int& rows) {
  step = Step{};
  char head = text.front();
  if (head == '.' || head == '-') {
    step.pitch = head == '.' ? kPitchHold : kPitchRelease;
    text.remove_prefix(1);
  } else {
    int semitone = LetterSemitone(head);
    if (semitone < 0) return false;
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '#') {
      ++semitone;
      text.remove_prefix(1);
    } else if (!text.empty() && text.front() == 'b') {
      --semitone;
      text.remove_prefix(1);
    }
    if (text.empty() || !IsDigit(text.front())) return false;
    int octave = text.front() - '0';
    text.remove_prefix(1);
    int pitch = Pitch(octave, semitone);
    // S3M notes run from C-0 to B-7 here; nothing in the show goes beyond.
    if (pitch < 0 || pitch >= Pitch(8, 0)) return false;
    step.pitch = pitch;
  }
  if (!text.empty() && text.front() == ':') {
    text.remove_prefix(1);
    if (!ReadNumber(text, rows) || rows < 1 || rows > kS3mRowsPerPattern) return false;
  }
  step.rows = rows;
  if (!text.empty() && text.front() == '@') {
    text.remove_prefix(1);
    int volume = 0;
    if (!ReadNumber(text, volume) || volume > 64) return false;
    step.volume = volume;
  }
  return text.empty() || text.front() == ' ' || text.front() == '|' || text.front() == '\n';
}

}  // namespace phrase_detail

constexpr bool PhraseIsWellFormed(std::string_view text) {
  int rows = 1;
  int total = 0;
  phrase_detail::SkipSpace(text);
  while (!text.empty()) {
    Step step;
    if (!phrase_detail::ReadStep(text, step, rows)) return false;
    total += step.rows;
    if (total > kS3mRowsPerPattern) return false;
    phrase_detail::SkipSpace(text);
  }
  return true;
}

// Total length in rows of a well-formed phrase.
constexpr int PhraseRows(std::string_view text) {
  int rows = 1;
  int total = 0;
  phrase_detail::SkipSpace(text);
  while (!text.empty()) {
    Step step;
    if (!phrase_detail::ReadStep(text, step, rows)) return -1;
    total += step.rows;
    phrase_detail::SkipSpace(text);
  }
  return total;
}

// The steps of a phrase; a malformed phrase gives the steps before the fault
// (phrases are static_asserted to be well formed where they are written).
std::vector<Step> ParsePhrase(std::string_view text);

// How a part plays: its channel, instrument and the volume its notes get when
// a step names none; `sample_volume` is the instrument's own default, which
// a note gets without a volume byte. Notes of `vibrato_from_rows` rows or more get vibrato
// command H with `vibrato` from their third row on (0 for none).
struct Voice {
  int channel = 0;
  std::uint8_t instrument = 0;
  int volume = 64;
  int sample_volume = 64;
  std::uint8_t vibrato = 0;
  int vibrato_from_rows = 4;
};

// One note with its instrument and, unless it is the sample's default, its
// volume (the voice's when `volume` is kDefaultVolume).
void PlaceNote(S3mPattern& pattern, int row, const Voice& voice, int pitch, int volume = kDefaultVolume);
void PlaceVolume(S3mPattern& pattern, int row, int channel, int volume);
void PlaceCommand(S3mPattern& pattern, int row, int channel, char letter, std::uint8_t parameter);

// Writes a phrase from `start_row`, transposed by `transpose` semitones;
// returns the row after it. Steps past row 63 are dropped.
int PlacePhrase(S3mPattern& pattern, const Voice& voice, int start_row, std::string_view phrase, int transpose = 0);

}  // namespace prism::artgen
