/*
 * Decides on a row tick which row plays next and starts it on the played channels. RowTick settles
 * pattern delays, loops, jumps and pattern ends into an order position and a row, has that row
 * decoded, then calls RowStart for one channel after another. RowStart takes the channel's cell,
 * except while a pattern delay runs, ahead of the volume column, the command and the voice tick.
 * Player carries the position between ticks: a pattern change leaves OrderCounter one ahead of the
 * order position being played, and RowTick ends by moving RowCounter one past the row.
 */
#include "player/row_start.h"

#include <algorithm>

#include "player/card_access.h"
#include "player/command_code.h"
#include "player/command_dispatch.h"
#include "player/instrument_records.h"
#include "player/level_meters.h"
#include "player/note_pitch.h"
#include "player/packed_row.h"
#include "player/pitch_tables.h"
#include "player/player_state.h"
#include "player/song_header.h"
#include "player/voice_tick.h"

namespace prism::player {

namespace {

RowStartObserver row_start_observer = nullptr;

constexpr std::uint8_t kMaxVolume = 64;
// Compared with the high nibble of RowVolume, so A0h..AFh is vibrato. Plain volumes 0..64 have
// high nibbles 0..4 and cannot match.
constexpr std::uint8_t kColumnVibrato = 0xA;
constexpr std::uint8_t kColumnTonePortamento = 0xE;
// Note numbers the key map covers: octave x 12 + semitone, 0..95.
constexpr std::uint16_t kKeyMapNotes = 96;

// RowCounter has already moved past the row last started: with a last row of 63, the value 63
// still plays and 64 ends the pattern.
bool PatternEnded() {
  // Tested before PatternLastRow is looked up: after a jump OrderCounter
  // may be 0, and order position -1 names no pattern.
  if (Player.RowCounter > 255 || Player.OrderCounter == 0 || Player.OrderCounter > kMaxOrders) return true;
  const std::uint8_t pattern = Song.OrderList[Player.OrderCounter - 1];
  return Player.RowCounter > PatternLastRow[pattern];
}

// The order position after the end of the list. A RestartOrder past the
// list (a file may say anything) restarts at 0.
std::uint16_t RestartPosition() { return Song.RestartOrder < Song.SongLength ? Song.RestartOrder : 0; }

// The key map packs two notes into a byte, the even note in the low nibble. Octave 4, semitone 5
// is note 53: byte 26, high nibble. Notes beyond the map use its last entry, and an instrument
// without an extension gives sample 0.
std::uint8_t KeyMapSample(std::uint16_t instrument, const ChannelState& ch) {
  const auto extension = InstrumentExtensionAt(instrument);
  if (!extension) return 0;
  const auto note = std::min<std::uint16_t>(static_cast<std::uint16_t>(ch.NoteOctave * 12 + ch.NoteSemitone),
                                            kKeyMapNotes - 1);
  const std::uint8_t pair = (*extension)[extension_field::kKeyMap + note / 2];
  return (note & 1) != 0 ? static_cast<std::uint8_t>(pair >> 4) : static_cast<std::uint8_t>(pair & 0x0F);
}

void CopyEnvelope(ChannelEnvelope& envelope, std::span<const std::uint8_t> ext, std::uint32_t type_at,
                  std::uint32_t points_at, std::uint32_t x_at, std::uint32_t y_at, std::uint32_t sustain_at,
                  std::uint32_t loop_start_at, std::uint32_t loop_end_at) {
  envelope.Flags = ext[type_at];
  // At most 12 points, whatever the file says.
  envelope.Points = std::min<std::uint8_t>(ext[points_at], extension_field::kEnvelopePoints);
  // All the point slots are copied, whatever Points says, so none keeps a value from an earlier
  // instrument.
  for (std::uint32_t i = 0; i < extension_field::kEnvelopePoints; ++i) {
    envelope.X[i] = ReadLe16(ext, x_at + 2 * i);
    envelope.Y[i] = ext[y_at + i];
  }
  envelope.Sustain = ext[sustain_at];
  envelope.LoopStart = ext[loop_start_at];
  envelope.LoopEnd = ext[loop_end_at];
  // Until the envelope is first advanced, its level is that of the first point.
  envelope.Value = envelope.Y[0];
}

void TakeExtension(ChannelState& ch, std::uint16_t instrument) {
  const auto extension = InstrumentExtensionAt(instrument);
  // Without an extension the channel keeps the envelopes, fadeout and auto-vibrato it had.
  if (!extension) return;
  const std::span<const std::uint8_t> ext = *extension;
  namespace f = extension_field;
  ch.AutoVibWave = AutoVibratoWaveform(ext[f::kVibratoType]);
  ch.AutoVibSweep = ext[f::kVibratoSweep];
  ch.AutoVibDepth = ext[f::kVibratoDepth];
  ch.AutoVibRate = ext[f::kVibratoRate];
  ch.FadeoutRate = ReadLe16(ext, f::kVolumeFadeOut);
  CopyEnvelope(ch.VolEnv, ext, f::kVolumeEnvelopeType, f::kVolumeEnvelopePoints, f::kVolumeEnvelopeX,
               f::kVolumeEnvelopeY, f::kVolumeSustainPoint, f::kVolumeLoopStart, f::kVolumeLoopEnd);
  CopyEnvelope(ch.PanEnv, ext, f::kPanEnvelopeType, f::kPanEnvelopePoints, f::kPanEnvelopeX, f::kPanEnvelopeY,
               f::kPanSustainPoint, f::kPanLoopStart, f::kPanLoopEnd);
}

// Zero addresses and volume stand for a channel with nothing to play. EnvInstrument is cleared
// only for an instrument number out of range; a valid instrument without a playable sample keeps
// its kind.
void EmptyChannel(ChannelState& ch, bool invalid_instrument) {
  ch.Volume = 0;
  ch.BaseVolume = 0;
  ch.StartAddress = 0;
  ch.EndAddress = 0;
  ch.LoopAddress = 0;
  ch.LoopMode = 0;
  ch.ChannelScale = kNeutralChannelScale;
  if (invalid_instrument) ch.EnvInstrument = 0;
}

void TakeSample(ChannelState& ch, const SampleRecordRef& sample) {
  if (ch.EnvInstrument == kXmInstrument) TakeExtension(ch, ch.Instrument);
  // A note without an instrument number keeps the channel's BaseVolume, which StartNote then
  // copies to Volume.
  if (ch.RowInstrument != kNoInstrument) {
    const auto volume = std::min<std::uint8_t>(sample.DefaultVolume(), kMaxVolume);
    ch.Volume = volume;
    ch.BaseVolume = volume;
    ch.SampleVolume = volume;
  }
  const std::uint32_t address = sample.CardAddress();
  ch.StartAddress = address;
  ch.EndAddress = address + sample.PlayEnd();
  ch.LoopAddress = address + sample.LoopStart();
  ch.SampleEnd = sample.PlayEnd();
  ch.ChannelScale = sample.PeriodScale();
  ch.LoopMode = sample.LoopKind();
  // F5h, for example, gives semitone 5 and octave -1.
  const std::uint8_t relative = sample.RelativeNote();
  ch.RelSemitone = relative & 0x0F;
  // The high nibble is a signed octave offset.
  ch.RelOctave = static_cast<std::int8_t>(static_cast<std::int8_t>(relative) >> 4);
  ch.Is16Bit = sample.SampleWidth();
  ch.SamplePan = sample.DefaultPan();
  if (ch.EnvInstrument == kXmInstrument) ch.BasePan = sample.DefaultPan();
  // Translation comes last because the end and loop addresses are formed by adding offsets to the
  // untranslated start.
  if (ch.Is16Bit == kSixteenBit) {
    ch.StartAddress = Translate16BitAddress(ch.StartAddress);
    ch.EndAddress = Translate16BitAddress(ch.EndAddress);
    ch.LoopAddress = Translate16BitAddress(ch.LoopAddress);
  }
}

// Steps 9 to 11 of the row start: the instrument's sample for the note.
void ChooseSample(ChannelState& ch) {
  ch.SavedSampleVolume = ch.SampleVolume;
  // In songs with this rule a tone portamento goes on with the sounding sample and only puts the
  // volume back to SampleVolume. The S3M loader sets the rule to 0.
  const bool keeps_sample = Song.PortamentoKeepsSample == 1 && ch.PortaActive == 1;
  if (ch.Instrument >= Song.InstrumentCount) {
    // The number out of range is not kept: the channel goes back to the instrument it had before.
    ch.Instrument = ch.PrevInstrument;
    if (keeps_sample) {
      ch.SampleVolume = ch.SavedSampleVolume;
      ch.Volume = ch.SavedSampleVolume;
      ch.BaseVolume = ch.SavedSampleVolume;
    } else {
      EmptyChannel(ch, true);
    }
    return;
  }
  const auto record = InstrumentRecordAt(ch.Instrument);
  ch.EnvInstrument = record ? (*record)[instrument_field::kKind] : kSingleSampleInstrument;
  ch.Sample = ch.EnvInstrument == kXmInstrument ? KeyMapSample(ch.Instrument, ch) : 0;
  // Leaving before TakeSample keeps the addresses, loop and tuning of the sounding sample,
  // although Sample and EnvInstrument already follow the new instrument.
  if (keeps_sample) {
    ch.SampleVolume = ch.SavedSampleVolume;
    ch.Volume = ch.SavedSampleVolume;
    ch.BaseVolume = ch.SavedSampleVolume;
    return;
  }
  const auto sample = SampleRecordAt(ch.Instrument, ch.Sample);
  // A sample that found no place in the card's memory plays as no sample.
  if (!sample || !sample->HasCardPlace()) {
    EmptyChannel(ch, false);
    return;
  }
  TakeSample(ch, *sample);
}

// Runs after ChooseSample, so BaseVolume is already the new sample's default when the row named an
// instrument.
void StartNote(std::uint8_t channel, ChannelState& ch) {
  ch.Volume = ch.BaseVolume;
  ch.VibratoPos = 0;
  ch.TremoloPos = 0;
  ch.Triggered = 1;
  RestartLevelTimer(channel);
  ch.FineStep = 0;
  NotePitchSetup(ch);
  ch.VoiceAction = kVoiceRestartPlaying;
}

// Steps 2 to 13: the cell is taken.
void TakeCell(std::uint8_t channel, ChannelState& ch) {
  ch.PrevCommand = ch.Command;
  // Parameter still holds the value from the row before, so this must precede the copy of the new
  // cell. A zero leaves the memory alone: after 05h, 00h, 00h it is still 05h.
  if (ch.Parameter != 0) ch.ParamMemory = ch.Parameter;

  const RowCell& cell = RowBuffer[channel];
  ch.RowNote = cell.note;
  ch.RowInstrument = cell.instrument;
  ch.Command = cell.command;
  ch.Parameter = cell.parameter;
  ch.RowVolume = cell.volume;

  ch.PrevVibratoActive = ch.VibratoActive;
  ch.VibratoActive = 0;
  ch.PrevArpeggioActive = ch.ArpeggioActive;
  ch.ArpeggioActive = 0;
  ch.ArpeggioStep = 0;
  ch.NoteTrigger = 0;
  ch.Triggered = 0;
  // The count survives only from one retrigger row to the next.
  if (ch.Command != kRetrigger) ch.RetrigCount = 0;

  const std::uint8_t column = ch.RowVolume >> 4;
  // 1 marks vibrato from the command, 2 from the volume column; the command wins when both ask for
  // it.
  if (ch.Command == kVibrato || ch.Command == kVibratoVolumeSlide || ch.Command == kFineVibrato) {
    ch.VibratoActive = 1;
  } else if (column == kColumnVibrato) {
    ch.VibratoActive = 2;
  }

  bool take_note = true;
  if (ch.Command == kTonePortamento || ch.Command == kTonePortamentoVolumeSlide ||
      column == kColumnTonePortamento) {
    // The note is the portamento's target, taken by the command.
    ch.PortaActive = 1;
    take_note = false;
  } else {
    ch.PortaActive = 0;
    // The delay command starts the note later.
    if (ch.Command == kNoteDelay) take_note = false;
  }

  if (take_note) {
    // Octave and semitone share the byte: 45h is octave 4, semitone 5. Values above kNoteOff start
    // and release nothing.
    if (ch.RowNote < kNoteOff) {
      ch.NoteOctave = static_cast<std::uint8_t>(ch.RowNote >> 4);
      ch.NoteSemitone = static_cast<std::uint8_t>(ch.RowNote & 0x0F);
      ch.NoteTrigger = 1;
    } else if (ch.RowNote == kNoteOff) {
      ch.KeyReleased = 1;
      if (ch.AutoVibSweepPos != kSweepFinished) ch.AutoVibSweepPos = 0;
    }
  }

  bool choose_sample = ch.NoteTrigger == 1;
  // An instrument number restarts envelopes, fadeout and auto-vibrato even without a note. A note
  // alone does not reset them here. With a note off on the same row, KeyReleased is left as it
  // stands.
  if (ch.RowInstrument != kNoInstrument) {
    ch.PrevInstrument = ch.Instrument;
    ch.PrevSample = ch.Sample;
    ch.Instrument = ch.RowInstrument;
    ch.FadeoutVolume = kFullFadeout;
    ch.AutoVibSweepPos = 0;
    ch.AutoVibPos = 0;
    ch.VolEnv.Tick = 0;
    ch.VolEnv.Point = 0;
    ch.PanEnv.Tick = 0;
    ch.PanEnv.Point = 0;
    if (ch.RowNote != kNoteOff) ch.KeyReleased = 0;
    choose_sample = true;
  }
  if (choose_sample) ChooseSample(ch);

  if (ch.NoteTrigger == 1) StartNote(channel, ch);
  // Applied last so that it overrides the sample's default: default 48 with row volume 20 plays at
  // 20. Larger values are column commands, and a delayed note's volume is not set here.
  if (ch.RowVolume <= kMaxVolume && ch.Command != kNoteDelay) {
    ch.Volume = ch.RowVolume;
    ch.BaseVolume = ch.RowVolume;
  }
}

}  // namespace

void SetRowStartObserver(RowStartObserver observer) { row_start_observer = observer; }

void RowStart(std::uint8_t channel) {
  ChannelState& ch = Channels[channel];
  // Saved before TakeCell can change Volume.
  ch.PrevVolume = ch.Volume;
  // During a pattern delay the cell is not taken again: the row's commands
  // run again on the values already held.
  if (Player.DelayActive == 0) TakeCell(channel, ch);
  ch.PeriodDelta = 0;
  VolumeColumnFirstTick(channel);
  FirstTickCommand(channel);
  VoiceTick(channel);
  ch.TickInRow = 0;
}

void RowTick() {
  Player.TickCountdown = Player.Speed;
  // With OrderCounter 0 this wraps to 65535; PatternEnded then normally forces a pattern change,
  // which replaces it.
  auto order = static_cast<std::uint16_t>(Player.OrderCounter - 1);
  std::uint16_t row = Player.RowCounter;
  bool delay_repeat = false;

  enum class Next { kPatternChange, kDecode };
  Next next = Next::kDecode;
  bool looped = false;
  if (Player.DelayActive != 0) {
    // With DelayRow 10 and DelayCount 3, two ticks repeat row 10 and the third moves on to row 11.
    // Loops are not looked at on these ticks and stay pending.
    if (--Player.DelayCount == 0) {
      Player.DelayActive = 0;
      ++Player.DelayRow;
    }
    row = Player.DelayRow;
    delay_repeat = Player.DelayActive != 0;
  } else {
    // The highest channel with a pending loop wins, the song-wide loop over
    // all.
    for (ChannelState& ch : Channels) {
      if (ch.LoopJump != 0) {
        row = ch.LoopRow;
        ch.LoopJump = 0;
        looped = true;
      }
    }
    if (Player.SongLoopJump != 0) {
      row = Player.SongLoopRow;
      Player.SongLoopJump = 0;
      looped = true;
    }
  }
  // A loop or a running delay holds back a pending jump, which stays set for a later tick. When a
  // delay has just ended, the pattern end is tested as usual and may replace the row chosen above.
  if (!looped && Player.DelayActive == 0) {
    if (Player.JumpPending != 0) {
      Player.JumpPending = 0;
      Player.OrderCounter = Player.JumpOrder;
      next = Next::kPatternChange;
    } else if (PatternEnded()) {
      // OrderCounter is already the next position. With SongLength 5, position 3 leaves it at 4
      // and position 4 follows; after position 4 it is 5 and the song restarts.
      if (std::uint32_t{Player.OrderCounter} + 1 > Song.SongLength) {
        Player.OrderCounter = RestartPosition();
        Player.LoopCount += 1;
      }
      next = Next::kPatternChange;
    }
  }
  if (next == Next::kPatternChange) {
    order = Player.OrderCounter;
    // BreakRow serves one pattern change and falls back to 0, so a later change without a break
    // starts at the top. PrevBreakRow keeps the row used.
    Player.PrevBreakRow = Player.BreakRow;
    row = Player.BreakRow;
    Player.BreakRow = 0;
    Player.OrderCounter += 1;
  }
  if (Player.BreakGuard != 0) --Player.BreakGuard;

  // Read after the restart above, so the first row of a new pass already reports the new count.
  const std::uint8_t loop_count = Player.LoopCount;
  // The row must be decoded before the channels start, as TakeCell reads its cells from RowBuffer.
  DecodeRow(order, row);
  Player.RowCounter = row;
  Player.LastRowStarted = row;
  const std::uint16_t channels = std::min<std::uint16_t>(Song.PlayedChannelCount, kMaxChannels);
  for (std::uint8_t c = 0; c < channels; ++c) RowStart(c);
  if (row_start_observer != nullptr) {
    // Keeps a wrapped or too large order position from indexing past OrderList; the event then
    // reports pattern 0.
    const std::uint8_t pattern = order < kMaxOrders ? Song.OrderList[order] : 0;
    row_start_observer(RowStartEvent{order, pattern, row, delay_repeat, loop_count});
  }
  Player.RowCounter += 1;
}

}  // namespace prism::player
