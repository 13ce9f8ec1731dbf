// The pitch commands: arpeggio, the portamentos, vibrato, glissando and the
// fine-tune. Slides gather in PeriodDelta, which VoiceTick applies; lowering
// it raises the pitch in both frequency modes.
#include <algorithm>

#include "player/commands.h"
#include "player/fine_tune_table.h"
#include "player/note_pitch.h"
#include "player/packed_row.h"
#include "player/pitch_tables.h"
#include "player/song_header.h"

namespace prism::player {

namespace {

// The highest row note that names a note to slide to (FEh key off, FFh none).
constexpr std::uint8_t kFirstNonNote = 0xFD;

std::uint8_t Low(std::uint8_t p) { return p & 0x0F; }
std::uint8_t High(std::uint8_t p) { return p >> 4; }

}  // namespace

// Besides returning the value, a zero parameter copies the memory into the channel's Parameter.
// That side effect is the whole work of the First functions that ignore the result. ParamMemory
// itself is not updated here.
std::uint8_t MemoryParameter(const CommandCall& call) {
  ChannelState& ch = Channels[call.channel];
  if (call.parameter != 0) return call.parameter;
  ch.Parameter = ch.ParamMemory;
  return ch.ParamMemory;
}

// The low nibble gives the second note and the high nibble the third: 37h on semitone 0 plays
// semitones 0, 7 and 3. Notes and frequencies are worked out once here and kept in the channel,
// which is what lets a zero parameter repeat them.
void ArpeggioFirst(const CommandCall& call) {
  ChannelState& ch = Channels[call.channel];
  ch.ArpeggioActive = 1;
  // Parameter 0 plays the channel's last arpeggio again, whatever note is
  // playing now.
  if (call.parameter == 0) return;
  const Note base{ch.PlaySemitone, ch.PlayOctave};
  const Note low = AddSemitones(base, Low(call.parameter));
  const Note high = AddSemitones(base, High(call.parameter));
  ch.ArpeggioNotes = {base.semitone, base.octave, low.semitone, low.octave, high.semitone, high.octave};
  // Fine step 0 and no period limits, in both frequency modes.
  ch.ArpeggioFrequency[0] = ch.Frequency;
  ch.ArpeggioFrequency[1] = FrequencyWord(PeriodOfNote(ch.ChannelScale, low.semitone, 0, low.octave));
  ch.ArpeggioFrequency[2] = FrequencyWord(PeriodOfNote(ch.ChannelScale, high.semitone, 0, high.octave));
}

void PortamentoUpFirst(const CommandCall& call) { MemoryParameter(call); }
// Parameters count Amiga period units and a period holds four of each, so parameter 3 lowers
// PeriodDelta by 12 per call.
void PortamentoUpLater(const CommandCall& call) { Channels[call.channel].PeriodDelta -= call.parameter * 4; }
void PortamentoDownFirst(const CommandCall& call) { MemoryParameter(call); }
void PortamentoDownLater(const CommandCall& call) { Channels[call.channel].PeriodDelta += call.parameter * 4; }

void PortamentoTarget(ChannelState& ch) {
  // A row without a note keeps the previous target.
  if (ch.RowNote >= kFirstNonNote) return;
  // The relative note is applied so that the target can be compared with the played pitch, which
  // already includes it.
  const Note target = ApplyRelativeNote(ch, Low(ch.RowNote), High(ch.RowNote));
  if (Song.LinearFrequencies == 1) {
    // Only the low 16 bits of the target are written in linear mode.
    const auto position = static_cast<std::uint16_t>(
        (target.octave * kSemitonesPerOctave + target.semitone) * kFineStepsPerSemitone);
    ch.PortaTarget = (ch.PortaTarget & 0xFFFF'0000u) | position;
  } else {
    ch.PortaTarget = PeriodOfNote(ch.ChannelScale, target.semitone, 0, target.octave);
  }
}

// Moves towards PortaTarget by at most PortaSpeed and never past it. In linear mode the target is
// a note position that grows with the pitch, so the signs are the reverse of period mode. From
// position 3,072 to 3,200 at speed 48, the steps are 48, 48 and 32, if each is applied before the
// next.
void PortamentoStep(ChannelState& ch) {
  if (Song.LinearFrequencies == 1) {
    const std::int32_t p = (ch.PlayOctave * kSemitonesPerOctave + ch.PlaySemitone) * kFineStepsPerSemitone +
                           ch.FineStep;
    const std::int32_t target = static_cast<std::int32_t>(ch.PortaTarget & 0xFFFF);
    if (target >= p) {
      ch.PeriodDelta -= std::min<std::int32_t>(target - p, ch.PortaSpeed);
    } else {
      ch.PeriodDelta += std::min<std::int32_t>(p - target, ch.PortaSpeed);
    }
    return;
  }
  // Both values are unsigned 32-bit, so the difference is taken in 64 bits to keep its sign.
  const std::int64_t d = std::int64_t{ch.PortaTarget} - ch.Period;
  if (d > 0) ch.PeriodDelta += static_cast<std::int32_t>(std::min<std::int64_t>(d, ch.PortaSpeed));
  if (d < 0) ch.PeriodDelta -= static_cast<std::int32_t>(std::min<std::int64_t>(-d, ch.PortaSpeed));
}

void TonePortamentoFirst(const CommandCall& call) {
  ChannelState& ch = Channels[call.channel];
  // Zero keeps the earlier speed. The product can reach 1,020, more than a byte holds.
  if (call.parameter != 0) ch.PortaSpeed = static_cast<std::uint16_t>(call.parameter * 4);
  PortamentoTarget(ch);
}

void TonePortamentoLater(const CommandCall& call) { PortamentoStep(Channels[call.channel]); }

void VibratoFirst(const CommandCall& call) {
  ChannelState& ch = Channels[call.channel];
  // Each nibble has its own memory: 80h sets the speed to 32 and keeps the depth.
  if (Low(call.parameter) != 0) ch.VibratoDepth = Low(call.parameter);
  if (High(call.parameter) != 0) ch.VibratoSpeed = static_cast<std::uint8_t>(High(call.parameter) * 4);
  // Taken only when vibrato was not active before, so a run over several rows keeps the frequency
  // it started from.
  if (ch.PrevVibratoActive == 0) ch.VibratoFrequency = ch.VibratoActive == 2 ? ch.SentFrequency : ch.Frequency;
}

// The position wraps at 256, so speed 32 completes a cycle in 8 steps. A wave value of 64 at depth
// 8 gives 16 with shift 5 and 4 with shift 7, which makes fine vibrato a quarter as deep. Without
// a wave the position still moves but the pitch does not.
void VibratoStep(ChannelState& ch, int shift) {
  // The position moves before the lookup.
  ch.VibratoPos = static_cast<std::uint8_t>(ch.VibratoPos + ch.VibratoSpeed);
  const std::int32_t wave = Player.VibratoWave != nullptr ? Player.VibratoWave[ch.VibratoPos] : 0;
  ch.PeriodDelta += (wave * ch.VibratoDepth) >> shift;
}

void VibratoLater(const CommandCall& call) { VibratoStep(Channels[call.channel], 5); }
void FineVibratoLater(const CommandCall& call) { VibratoStep(Channels[call.channel], 7); }

// The parameter belongs to the volume slide, so the portamento runs at the PortaSpeed an earlier
// command left.
void TonePortamentoVolumeSlideFirst(const CommandCall& call) {
  MemoryParameter(call);
  PortamentoTarget(Channels[call.channel]);
}

void TonePortamentoVolumeSlideLater(const CommandCall& call) {
  ChannelState& ch = Channels[call.channel];
  VolumeSlideStep(ch, call.parameter);
  PortamentoStep(ch);
}

// Depth and speed stay as they were, since the parameter is the volume slide's.
void VibratoVolumeSlideFirst(const CommandCall& call) {
  MemoryParameter(call);
  ChannelState& ch = Channels[call.channel];
  if (ch.PrevVibratoActive == 0) ch.VibratoFrequency = ch.Frequency;
}

void VibratoVolumeSlideLater(const CommandCall& call) {
  ChannelState& ch = Channels[call.channel];
  VolumeSlideStep(ch, call.parameter);
  VibratoStep(ch, 5);
}

// The slide is added in this one call, not per tick, so parameter 2 moves the period by 8 in
// total.
void FinePortamentoUpFirst(const CommandCall& call) {
  Channels[call.channel].PeriodDelta -= MemoryParameter(call) * 4;
}

void FinePortamentoDownFirst(const CommandCall& call) {
  Channels[call.channel].PeriodDelta += MemoryParameter(call) * 4;
}

// Without the factor of 4, a step is a quarter of the fine portamento's.
void ExtraFinePortamentoUpFirst(const CommandCall& call) { Channels[call.channel].PeriodDelta -= MemoryParameter(call); }

void ExtraFinePortamentoDownFirst(const CommandCall& call) {
  Channels[call.channel].PeriodDelta += MemoryParameter(call);
}

void GlissandoControlFirst(const CommandCall& call) { Channels[call.channel].Glissando = call.parameter; }

// The wave is held in Player, not in the channel, so the choice changes the vibrato of every
// channel.
void VibratoWaveformFirst(const CommandCall& call) { Player.VibratoWave = CommandWaveform(call.parameter); }

void SetFineTuneFirst(const CommandCall& call) {
  // The low nibble is a signed fine-tune of -8..7 eighth semitones; the
  // table counts 1/128 semitones from index 128.
  const auto index = static_cast<std::uint8_t>(Low(call.parameter) * 16 + 128);
  // Only the scale changes; the current Period stays until a period is next computed from it.
  Channels[call.channel].ChannelScale = kPeriodScaleDividend / FineTuneTable[index];
}

}  // namespace prism::player
