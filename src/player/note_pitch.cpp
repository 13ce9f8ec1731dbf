/*
 * Converts notes to periods, periods to the card's frequency words, and periods back to notes. A
 * starting note goes through NotePitchSetup, which applies the relative note, computes the period,
 * holds it within the song's limits and derives the frequency word. When a limit replaces the
 * period, PeriodToNote rewrites the note fields to follow it. The channel must already have its
 * ChannelScale and relative note, since both directions depend on them.
 */
#include "player/note_pitch.h"

#include <algorithm>

#include "player/pitch_tables.h"
#include "player/song_header.h"

namespace prism::player {

namespace {

// One wrap of a semitone that may have left 0..11, with the carry into the
// octave; the loops only matter for notes no loader writes (semitone 12..15).
void WrapSemitone(int& semitone, int& octave) {
  while (semitone >= kSemitonesPerOctave) {
    semitone -= kSemitonesPerOctave;
    ++octave;
  }
  while (semitone < 0) {
    semitone += kSemitonesPerOctave;
    --octave;
  }
}

// Clamped while still an int: an octave of -1 cast straight to a byte would become 255.
std::uint8_t LimitOctave(int octave) { return static_cast<std::uint8_t>(std::clamp(octave, 0, int{kTopOctave})); }

}  // namespace

std::uint32_t PeriodOfNote(std::uint32_t scale, std::uint8_t semitone, std::uint8_t fine, std::uint8_t octave) {
  const std::size_t index = std::min<std::size_t>(std::size_t{semitone} * kFineStepsPerSemitone + fine,
                                                  kPeriodTableEntries - 1);
  const std::uint64_t product = std::uint64_t{scale} * PeriodTable[index] / 256;
  // Each octave halves the period, so a scale that gives 1,712 at octave 4 gives 856 at octave 5.
  // A shift of 64 or more is undefined in C++, hence the test.
  const std::uint64_t period = octave < 64 ? product >> octave : 0;
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(period, 1, 0xFFFF'FFFFu));
}

std::uint16_t FrequencyWord(std::uint32_t period) {
  const std::uint32_t frequency = Player.RateFactor / std::max<std::uint32_t>(period, 1);
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(frequency, 0xFFFF));
}

Note AddSemitones(Note note, std::uint8_t n) {
  int semitone = note.semitone + n;
  int octave = note.octave;
  // Semitone 11 of octave 4 plus 15 is 26, which wraps twice to semitone 2 of octave 6.
  while (semitone >= kSemitonesPerOctave) {
    ++octave;
    if (octave > kTopOctave) {
      semitone = 11;
      break;
    }
    semitone -= kSemitonesPerOctave;
  }
  return {static_cast<std::uint8_t>(semitone), static_cast<std::uint8_t>(octave)};
}

Note ApplyRelativeNote(const ChannelState& channel, std::uint8_t semitone, std::uint8_t octave) {
  int s = semitone + channel.RelSemitone;
  int o = octave;
  WrapSemitone(s, o);
  return {static_cast<std::uint8_t>(s), LimitOctave(o + channel.RelOctave)};
}

void NotePitchSetup(ChannelState& channel) {
  const Note played = ApplyRelativeNote(channel, channel.NoteSemitone, channel.NoteOctave);
  channel.PlaySemitone = played.semitone;
  channel.PlayOctave = played.octave;
  channel.Period = PeriodOfNote(channel.ChannelScale, played.semitone, 0, played.octave);
  if (channel.Period < Song.MinPeriod) {
    channel.Period = Song.MinPeriod;
    PeriodToNote(channel);
  } else if (channel.Period > Song.MaxPeriod) {
    channel.Period = Song.MaxPeriod;
    PeriodToNote(channel);
  }
  // In period mode, a PortamentoStep before any new target then finds no distance to slide.
  channel.PortaTarget = channel.Period;
  channel.Frequency = FrequencyWord(channel.Period);
}

void PeriodToNote(ChannelState& channel) {
  if (Song.LinearFrequencies == 0) {
    // Unsigned throughout: the period is normalised to octave 9 and halved
    // per octave down. Below octave 0 the note is octave 0, semitone 0.
    std::uint64_t n = (std::uint64_t{channel.Period} << 17) / std::max<std::uint32_t>(channel.ChannelScale, 1);
    int octave = kTopOctave;
    while (n >= kSemitoneTableEntries && octave >= 0) {
      --octave;
      n >>= 1;
    }
    if (octave < 0) {
      channel.PlaySemitone = 0;
      channel.PlayOctave = 0;
    } else {
      channel.PlaySemitone = SemitoneTable[static_cast<std::size_t>(n)];
      channel.PlayOctave = static_cast<std::uint8_t>(octave);
    }
  }
  // Undoes ApplyRelativeNote to recover the written note. In linear mode the played note is used
  // as it stands, not derived from the period.
  int s = channel.PlaySemitone - channel.RelSemitone;
  int o = channel.PlayOctave;
  WrapSemitone(s, o);
  channel.NoteSemitone = static_cast<std::uint8_t>(s);
  channel.NoteOctave = LimitOctave(o - channel.RelOctave);
}

}  // namespace prism::player
