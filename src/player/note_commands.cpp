// The commands that act on the playing sample, the note or the pan: sample
// offset, retrigger, note delay, set pan, panning slide and the envelope
// position.
#include <algorithm>

#include "player/commands.h"
#include "player/envelope.h"
#include "player/level_meters.h"
#include "player/note_pitch.h"
#include "player/packed_row.h"
#include "player/song_header.h"

namespace prism::player {

namespace {

constexpr std::uint8_t kFirstNonNote = 0xFD;
constexpr std::uint8_t kMaxVolume = 64;
// The MOD form of the note delay keeps the volume on the first tick.
constexpr std::uint8_t kModNoteDelay = 0x80;
constexpr std::uint8_t kDelayedNoteWavePosition = 0x80;

std::uint8_t Low(std::uint8_t p) { return p & 0x0F; }
std::uint8_t High(std::uint8_t p) { return p >> 4; }

void SetBoth(ChannelState& ch, std::uint16_t volume) {
  ch.Volume = volume;
  ch.BaseVolume = volume;
}

std::uint16_t RetriggerVolume(std::uint16_t volume, std::uint8_t change) {
  const int v = volume;
  int result = v;
  switch (change) {
    case 1: result = v - 1; break;
    case 2: result = v - 2; break;
    case 3: result = v - 4; break;
    case 4: result = v - 8; break;
    case 5: result = v - 16; break;
    case 6: result = v * 2 / 3; break;
    case 7: result = v / 2; break;
    case 9: result = v + 1; break;
    case 10: result = v + 2; break;
    case 11: result = v + 4; break;
    case 12: result = v + 8; break;
    case 13: result = v + 16; break;
    case 14: result = v * 3 / 2; break;
    case 15: result = v * 2; break;
    default: break;  // 0 and 8 leave it
  }
  return static_cast<std::uint16_t>(std::clamp(result, 0, int{kMaxVolume}));
}

void RetriggerStep(ChannelState& ch, std::uint8_t parameter) {
  // A zero parameter takes the memory, but is not written back.
  const std::uint8_t p = parameter != 0 ? parameter : ch.ParamMemory;
  ++ch.RetrigCount;
  if (ch.RetrigCount < Low(p)) return;
  ch.RetrigCount = 0;
  ch.VoiceAction = kVoiceRestartPlaying;
  ch.Volume = RetriggerVolume(ch.Volume, High(p));
  ch.BaseVolume = ch.Volume;
}

}  // namespace

void SetPanFirst(const CommandCall& call) {
  if (Player.PanningCommands == 1) Channels[call.channel].BasePan = call.parameter;
}

void SampleOffsetFirst(const CommandCall& call) {
  ChannelState& ch = Channels[call.channel];
  if (ch.Triggered != 1) return;
  const std::uint32_t offset = std::uint32_t{MemoryParameter(call)} * 256;
  // 16-bit samples count the offset in points, their end in bytes.
  const std::uint32_t end = ch.Is16Bit == 1 ? ch.SampleEnd / 2 : ch.SampleEnd;
  if (offset < end) {
    ch.SampleOffset = static_cast<std::uint16_t>(offset);
    return;
  }
  ch.SampleOffset = 0;
  if (Song.OffsetPastEndStops == 1) ch.VoiceAction = kVoiceRestartStopped;
}

void PanningSlideFirst(const CommandCall& call) { MemoryParameter(call); }

void PanningSlideLater(const CommandCall& call) {
  if (Player.PanningCommands != 1) return;
  ChannelState& ch = Channels[call.channel];
  if (High(call.parameter) != 0) {
    ch.BasePan = static_cast<std::uint8_t>(std::min(ch.BasePan + High(call.parameter), 255));
  } else {
    ch.BasePan = static_cast<std::uint8_t>(std::max(ch.BasePan - Low(call.parameter), 0));
  }
}

void RetriggerFirst(const CommandCall& call) {
  ChannelState& ch = Channels[call.channel];
  // The count carries over from the row before when it had the command too.
  if (ch.PrevCommand == 0x19) {
    RetriggerStep(ch, call.parameter);
  } else {
    ch.BaseVolume = ch.Volume;
  }
}

void RetriggerLater(const CommandCall& call) { RetriggerStep(Channels[call.channel], call.parameter); }

void NoteDelayFirst(const CommandCall& call) {
  ChannelState& ch = Channels[call.channel];
  if ((call.parameter & kModNoteDelay) == 0) SetBoth(ch, ch.PrevVolume);
}

void NoteDelayLater(const CommandCall& call) {
  ChannelState& ch = Channels[call.channel];
  if (ch.TickInRow < (call.parameter & 0x7F) || ch.RowNote >= kFirstNonNote) return;
  ch.NoteOctave = High(ch.RowNote);
  ch.NoteSemitone = Low(ch.RowNote);
  const Note played = ApplyRelativeNote(ch, ch.NoteSemitone, ch.NoteOctave);
  ch.PlaySemitone = played.semitone;
  ch.PlayOctave = played.octave;
  // The note starts once.
  ch.RowNote = kNoNote;
  if (ch.RowVolume <= kMaxVolume) {
    SetBoth(ch, ch.RowVolume);
  } else if (ch.RowInstrument != kNoInstrument) {
    SetBoth(ch, std::min<std::uint16_t>(ch.SampleVolume, kMaxVolume));
  }
  ch.VibratoPos = kDelayedNoteWavePosition;
  ch.TremoloPos = kDelayedNoteWavePosition;
  ch.Triggered = 1;
  RestartLevelTimer(call.channel);
  // No fine step and no period limits.
  ch.Period = PeriodOfNote(ch.ChannelScale, ch.PlaySemitone, 0, ch.PlayOctave);
  ch.Frequency = FrequencyWord(ch.Period);
  ch.VoiceAction = kVoiceRestartPlaying;
}

void SetEnvelopePositionFirst(const CommandCall& call) {
  ChannelState& ch = Channels[call.channel];
  SetEnvelopePosition(ch.VolEnv, call.parameter);
  SetEnvelopePosition(ch.PanEnv, call.parameter);
}

}  // namespace prism::player
