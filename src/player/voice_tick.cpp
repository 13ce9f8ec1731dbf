/*
 * Works out a channel's volume, pan and pitch for one tick from what the commands left in
 * ChannelState. VoiceTick fixes the order: key-off, auto-vibrato and envelopes, pan, output
 * volume, then pitch in linear or period mode. Later steps read earlier results, such as the
 * fade-out and envelope values in OutputVolume and AutoVibDelta in the pitch step. Pan goes to the
 * card from here, while volume and frequency wait in ChannelState for the voice passes.
 */
#include "player/voice_tick.h"

#include <algorithm>
#include <cstdlib>

#include "player/card_access.h"
#include "player/card_ports.h"
#include "player/envelope.h"
#include "player/note_pitch.h"
#include "player/pitch_tables.h"
#include "player/song_header.h"

namespace prism::player {

namespace {

// The highest note position of linear mode: semitone 11, fine step 63 of
// octave 9. Upward slides stop here, so the period never falls toward 0.
constexpr std::int32_t kTopNotePosition =
    (kTopOctave * kSemitonesPerOctave + 11) * kFineStepsPerSemitone + (kFineStepsPerSemitone - 1);

bool VolumeEnvelopeOn(const ChannelState& ch) { return (ch.VolEnv.Flags & kEnvelopeOn) != 0; }

// With a volume envelope the note fades by FadeoutRate per tick: from 1,000 at rate 400 it goes to
// 600, then 200, and the next tick ends it. Clearing KeyReleased then stops further fading.
void KeyOff(ChannelState& ch) {
  if (ch.KeyReleased != 1) return;
  if (VolumeEnvelopeOn(ch)) {
    if (ch.FadeoutVolume < ch.FadeoutRate) {
      ch.FadeoutVolume = 0;
      ch.KeyReleased = 0;
      ch.Volume = 0;
      ch.BaseVolume = 0;
    } else {
      ch.FadeoutVolume = static_cast<std::uint16_t>(ch.FadeoutVolume - ch.FadeoutRate);
    }
  } else {
    // A key-off without a volume envelope silences the note.
    ch.Volume = 0;
    // BaseVolume is cleared as well because tremolo computes Volume from it and could bring the
    // note back.
    ch.BaseVolume = 0;
  }
}

void AutoVibrato(ChannelState& ch) {
  ch.AutoVibDelta = 0;
  if (ch.AutoVibDepth == 0 || ch.AutoVibWave == nullptr) return;
  ch.AutoVibPos = static_cast<std::uint8_t>(ch.AutoVibPos + ch.AutoVibRate);
  auto a = static_cast<std::int16_t>(ch.AutoVibWave[ch.AutoVibPos] * ch.AutoVibDepth);
  // During the sweep the depth grows in proportion: at position 2 of 8 a quarter of it applies.
  // Key-off halts the position, so the depth stays where it was.
  if (ch.AutoVibSweep != 0 && ch.AutoVibSweepPos != kSweepFinished) {
    bool whole = false;
    if (ch.KeyReleased == 0) {
      ++ch.AutoVibSweepPos;
      if (ch.AutoVibSweepPos >= ch.AutoVibSweep) {
        ch.AutoVibSweepPos = kSweepFinished;
        whole = true;
      }
    }
    if (!whole) a = static_cast<std::int16_t>(a * ch.AutoVibSweepPos / ch.AutoVibSweep);
  }
  ch.AutoVibDelta = a >> 8;
}

void PanTick(std::uint8_t channel_number, ChannelState& ch) {
  if (Song.PanningEnabled != 1) return;
  ch.PrevPan = ch.Pan;
  int p = ch.BasePan;
  if (ch.EnvInstrument == 1 && (ch.PanEnv.Flags & kEnvelopeOn) != 0) {
    // The envelope swings the pan by the room left to the nearer edge. With BasePan 192, d is 64,
    // and an envelope value of 48 adds 16 x 64 / 32 = 32, giving 224. A centred pan at value 64
    // would reach 256, hence the clamp.
    const int d = 128 - std::abs(ch.BasePan - 128);
    p = ch.BasePan + (((ch.PanEnv.Value - 32) * d) >> 5);
    p = std::clamp(p, 0, 255);
  }
  ch.Pan = static_cast<std::uint8_t>(p);
  if (ch.Pan != ch.PrevPan) SendPanPosition(channel_number, static_cast<std::uint8_t>(ch.Pan >> 4));
}

void OutputVolume(ChannelState& ch) {
  ch.PrevOutVolume = ch.OutVolume;
  // Volume, master and global volume all at 64 give 1,048,576, which the final division by 4,096
  // makes 256. A FadeoutVolume of 32,768 and an envelope value of 64 leave the product unchanged.
  std::uint64_t v = std::uint64_t{ch.Volume} * 4 * Player.MasterVolume * Player.GlobalVolume;
  if (VolumeEnvelopeOn(ch)) {
    if (ch.KeyReleased != 0) v = v * ch.FadeoutVolume / 32'768;
    v = v * ch.VolEnv.Value / 64;
  }
  ch.OutVolume = static_cast<std::uint16_t>(std::min<std::uint64_t>(v / 4'096, kFullOutVolume));
}

// The signed 64-bit argument lets a slide below zero clamp to MinPeriod instead of wrapping to a
// huge period.
std::uint32_t LimitPeriod(std::int64_t period) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(period, Song.MinPeriod, Song.MaxPeriod));
}

void PeriodModeFrequency(ChannelState& ch) {
  const std::uint32_t q = LimitPeriod(std::int64_t{ch.Period} + ch.PeriodDelta + ch.AutoVibDelta);
  const std::uint16_t f = FrequencyWord(q);
  // Vibrato leaves Period and Frequency alone, so the pitch returns when it ends. Otherwise the
  // slide is kept in Period, but AutoVibDelta is left out so that it cannot accumulate.
  if (ch.VibratoActive != 0) {
    ch.VibratoFrequency = f;
    return;
  }
  ch.Frequency = f;
  ch.Period = LimitPeriod(std::int64_t{ch.Period} + ch.PeriodDelta);
  PeriodToNote(ch);
  if (ch.Glissando != 0 && ch.PortaActive == 1) {
    ch.Frequency = FrequencyWord(PeriodOfNote(ch.ChannelScale, ch.PlaySemitone, 0, ch.PlayOctave));
  }
}

struct NotePosition {
  std::uint8_t semitone;
  std::uint8_t fine;
  std::uint8_t octave;
};

// With 64 fine steps to a semitone, position 3,300 is semitone 51 and fine step 36, which is
// semitone 3 of octave 4. The clamp keeps negative positions out of the unsigned fields.
NotePosition SplitPosition(std::int32_t p) {
  p = std::clamp(p, 0, kTopNotePosition);
  const std::int32_t semitones = p / kFineStepsPerSemitone;
  return {static_cast<std::uint8_t>(semitones % kSemitonesPerOctave),
          static_cast<std::uint8_t>(p % kFineStepsPerSemitone),
          static_cast<std::uint8_t>(semitones / kSemitonesPerOctave)};
}

std::int32_t PositionOf(std::uint8_t semitone, std::uint8_t fine, std::uint8_t octave) {
  return (std::int32_t{octave} * kSemitonesPerOctave + semitone) * kFineStepsPerSemitone + fine;
}

void LinearModeFrequency(ChannelState& ch) {
  // Positions rise with pitch while periods fall, so the deltas are subtracted.
  NotePosition slid = SplitPosition(PositionOf(ch.PlaySemitone, ch.FineStep, ch.PlayOctave) - ch.PeriodDelta);
  if (ch.VibratoActive == 0) {
    ch.FineStep = slid.fine;
    ch.PlaySemitone = slid.semitone;
    ch.PlayOctave = slid.octave;
  }
  // Auto-vibrato shifts only this copy, not the note position stored above.
  NotePosition heard = SplitPosition(PositionOf(slid.semitone, slid.fine, slid.octave) - ch.AutoVibDelta);
  if (ch.Glissando != 0 && ch.PortaActive == 1) heard.fine = 0;
  ch.Period = std::max(PeriodOfNote(ch.ChannelScale, heard.semitone, heard.fine, heard.octave), Song.MinPeriod);
  const std::uint16_t f = FrequencyWord(ch.Period);
  if (ch.VibratoActive == 0) {
    PeriodToNote(ch);
    ch.Frequency = f;
  } else {
    ch.VibratoFrequency = f;
  }
}

}  // namespace

void SendPanPosition(std::uint8_t voice, std::uint8_t position) {
  SelectVoice(voice);
  WriteRegister8(kPanPosition, position);
}

void VoiceTick(std::uint8_t channel_number) {
  ChannelState& ch = Channels[channel_number];
  KeyOff(ch);
  if (ch.EnvInstrument != 0) {
    AutoVibrato(ch);
    if (VolumeEnvelopeOn(ch)) EnvelopeTick(ch.VolEnv, ch.KeyReleased != 0);
    if ((ch.PanEnv.Flags & kEnvelopeOn) != 0) EnvelopeTick(ch.PanEnv, ch.KeyReleased != 0);
  }
  PanTick(channel_number, ch);
  OutputVolume(ch);
  // With no offset on this tick, both the stored pitch and the frequency stay as they are.
  if (ch.VibratoActive == 0 && ch.PeriodDelta == 0 && ch.AutoVibDelta == 0) return;
  if (Song.LinearFrequencies == 1) {
    LinearModeFrequency(ch);
  } else {
    PeriodModeFrequency(ch);
  }
}

}  // namespace prism::player
