// The playback controls of the player interface: pause, options, position,
// volumes, speed and tempo, pans, mutes and the voices outside the song.
#include <algorithm>

#include "platform/interrupts.h"
#include "player/card_access.h"
#include "player/card_ports.h"
#include "player/channel_pan.h"
#include "player/instrument_records.h"
#include "player/note_pitch.h"
#include "player/player.h"
#include "player/player_state.h"
#include "player/song_header.h"
#include "player/tick_rate.h"
#include "player/voice_passes.h"
#include "player/voice_tick.h"

namespace prism::player {

namespace {

constexpr std::uint16_t kMaxVolume = 64;

// The caller must hold the interrupt off, so that the selected voice cannot change before the
// stop.
void StopVoiceNow(std::uint8_t voice) {
  SelectVoice(voice);
  StopSelectedVoice();
}

}  // namespace

std::uint8_t TogglePause() {
  platform::InterruptsOff guard;
  // Any non-zero state counts as paused and toggles to 0; the new state is also the return value.
  const std::uint8_t paused = Player.Paused == 0 ? 1 : 0;
  Player.Paused = paused;
  std::uint8_t mix = kMixLatchesOn | MixInputBits();
  if (paused == 1) mix |= kMixLineOutOff;
  WriteCardPort(kGf1MixControl, mix);
  return paused;
}

void SetPanningEffects(std::uint8_t flag) { Player.PanningCommands = flag; }
void SetSpeedZeroStops(std::uint8_t flag) { Player.SpeedZeroStops = flag; }
void SetExactTempo(std::uint8_t flag) {
  platform::InterruptsOff guard;
  // InterruptRate is 0 until StartPlayback sets it, and with no rate there is no tick step to work
  // out yet.
  Player.ExactTempo = flag != 0 ? 1 : 0;
  // The step follows at once while a song plays.
  if (Player.InterruptRate != 0) ApplyTempo(Player.Tempo);
}
std::uint8_t ExactTempo() { return Player.ExactTempo; }
void SetModSpeedOnly(std::uint8_t flag) { Player.ModSpeedOnly = flag; }
std::uint8_t ModSpeedOnly() { return Player.ModSpeedOnly; }

// Only exactly 1 selects the narrow range. Both limits change under one guard, so no tick sees the
// minimum of one range with the maximum of the other.
void SetPeriodLimits(std::uint8_t amiga) {
  platform::InterruptsOff guard;
  Song.MinPeriod = amiga == 1 ? kAmigaMinPeriod : kWideMinPeriod;
  Song.MaxPeriod = amiga == 1 ? kAmigaMaxPeriod : kWideMaxPeriod;
}

// Moves the song position and clears what the channels carried over from the old one. Pans and the
// mute mask are left as they are.
void JumpToOrder(std::uint16_t order) {
  if (order >= Song.SongLength && order != kRestartCurrentOrder) return;
  platform::InterruptsOff guard;
  // OrderCounter holds the order position plus one: order 5 stores 6, and GetOrder answers 5 at
  // once. 0FFFFh never gets here, so the sum cannot wrap.
  if (order != kRestartCurrentOrder) Player.OrderCounter = static_cast<std::uint16_t>(order + 1);
  Player.RowCounter = 0;
  Player.LastRowStarted = 0;
  // Goes over the active voices rather than the song's channels, so voices started by PlaySample
  // stop too.
  for (std::uint16_t voice = 0; voice < ActiveVoices(); ++voice) StopVoiceNow(static_cast<std::uint8_t>(voice));
  for (ChannelState& ch : Channels) {
    // These are the start values ResetChannels uses, so no instrument, command, parameter memory,
    // portamento or pattern loop carries on at the new position.
    ch.Instrument = kNoInstrumentNumber;
    ch.PrevInstrument = kNoInstrumentNumber;
    ch.Volume = 0;
    ch.Level = 0;
    ch.Command = 0x7F;
    ch.PrevCommand = 0x7F;
    ch.Parameter = 0;
    ch.ParamMemory = 0;
    ch.TickInRow = 0;
    ch.ChannelScale = kNeutralChannelScale;
    ch.PortaActive = 0;
    ch.Period = kStartPeriod;
    ch.LoopJump = 0;
    ch.LoopRepeats = 0;
  }
  Player.DelayActive = 0;
  Player.DelayCount = 0;
}

void SetGlobalVolume(std::uint16_t volume) { Player.GlobalVolume = std::min(volume, kMaxVolume); }
void SetMasterVolume(std::uint16_t volume) { Player.MasterVolume = std::min(volume, kMaxVolume); }
// Returns to the value StartPlayback sets, with the same cap of 64.
void ResetGlobalVolume() { Player.GlobalVolume = std::min<std::uint16_t>(Song.InitialGlobalVolume, kMaxVolume); }

// Only the low byte counts: 0106h gives 6, and 256 gives 0. The countdown restarts with the new
// speed, so the current row does not finish on the old count.
void SetSpeed(std::uint16_t speed) {
  platform::InterruptsOff guard;
  Player.Speed = static_cast<std::uint16_t>(speed & 0xFF);
  Player.TickCountdown = Player.Speed;
}

void SetTempo(std::uint16_t tempo) {
  platform::InterruptsOff guard;
  ApplyTempo(static_cast<std::uint8_t>(tempo & 0xFF));
}

// Uses the values StartPlayback kept, where an initial speed of 0 has already become 6.
void ResetSpeedAndTempo() {
  platform::InterruptsOff guard;
  ApplyTempo(static_cast<std::uint8_t>(Player.ResetTempo & 0xFF));
  Player.Speed = Player.ResetSpeed;
  Player.TickCountdown = Player.ResetSpeed;
}

// Places every channel anew from its side, so pans set earlier through SetChannelPan are replaced.
void SetStereoSpread(std::int8_t spread) {
  if (Song.PanningEnabled != 1) return;
  platform::InterruptsOff guard;
  for (std::uint8_t c = 0; c < kMaxChannels; ++c) {
    // Explicit pans stay where they are, as at StartPlayback.
    const SidePan side = PanOfSide(ChannelSide[c], spread);
    Channels[c].BasePan = side.pan;
    Channels[c].Pan = side.pan;
    SendPanPosition(c, side.position);
  }
}

void SetChannelPan(std::uint16_t channel, std::uint8_t pan) {
  if (channel >= kMaxChannels || Song.PanningEnabled != 1) return;
  platform::InterruptsOff guard;
  Channels[channel].BasePan = pan;
  Channels[channel].Pan = pan;
  // The card takes the top four bits of the pan: 80h becomes position 8, FFh position 15.
  SendPanPosition(static_cast<std::uint8_t>(channel), static_cast<std::uint8_t>(pan >> 4));
}

void SetChannelMute(std::uint16_t channel, std::uint8_t mute) {
  if (channel >= kMaxChannels) return;
  platform::InterruptsOff guard;
  // The range check above must come first, as shifting a 32-bit value by 32 or more is undefined.
  const std::uint32_t bit = 1u << channel;
  Player.ChannelMask = mute == 1 ? (Player.ChannelMask & ~bit) : (Player.ChannelMask | bit);
}

// Starts a sample directly on a card voice, without touching the channel's state. Pitch, addresses
// and volume are worked out first, so that the interrupt is held off only for the register writes.
void PlaySample(std::uint16_t voice, std::uint16_t instrument, std::uint16_t sample, std::uint16_t semitone,
                std::uint16_t octave) {
  if (voice >= kMaxChannels) return;
  const auto record = SampleRecordAt(instrument, sample);
  if (!record || !record->HasCardPlace()) return;
  const std::uint8_t relative = record->RelativeNote();
  // The relative note packs semitones in its low nibble and signed octaves in its high one. With
  // F3h, semitone 10 and octave 5 become 13 and 4, which the loop carries to semitone 1 of octave
  // 5.
  int s = (semitone & 0xFF) + (relative & 0x0F);
  int o = (octave & 0xFF) + (static_cast<std::int8_t>(relative) >> 4);
  while (s >= kSemitonesPerOctave) {
    s -= kSemitonesPerOctave;
    ++o;
  }
  // Clamped after the carry, so a note out of range keeps its semitone and moves to the nearest
  // octave allowed.
  o = std::clamp(o, 0, int{kTopOctave});
  const std::uint32_t period =
      std::clamp(PeriodOfNote(record->PeriodScale(), static_cast<std::uint8_t>(s), 0, static_cast<std::uint8_t>(o)),
                 Song.MinPeriod, Song.MaxPeriod);

  std::uint32_t start = record->CardAddress();
  std::uint32_t end = start + record->PlayEnd();
  std::uint32_t loop = start + record->LoopStart();
  const std::uint8_t width = record->SampleWidth();
  // The offsets are added before translation, and all three addresses must be translated alike for
  // a 16-bit voice.
  if (width == kSixteenBit) {
    start = Translate16BitAddress(start);
    end = Translate16BitAddress(end);
    loop = Translate16BitAddress(loop);
  }
  // A default volume of 0..64 times 4 spans the table's 0..256: 48 reads entry 192. Global and
  // master volume play no part.
  const std::uint16_t volume =
      VolumeTable[std::min<std::uint32_t>(std::uint32_t{std::min<std::uint8_t>(record->DefaultVolume(), 64)} * 4,
                                          kFullOutVolume)];

  platform::InterruptsOff guard;
  SelectVoice(static_cast<std::uint8_t>(voice));
  // The voice is stopped before its addresses change and started by the last write, once position,
  // loop, volume and frequency are all in place.
  WriteRegister8(kVoiceControl, kVoiceStop);
  WriteVoiceAddress(kCurrentPositionHigh, start);
  WriteVoiceAddress(kLoopEndHigh, end);
  WriteVoiceAddress(kLoopStartHigh, loop);
  WriteRegister8(kVolumeRampControl, kRampStop);
  WriteRegister16(kCurrentVolume, volume);
  WriteRegister16(kFrequencyControl, FrequencyWord(period));
  WriteRegister8(kVoiceControl, StartVoiceControl(record->LoopKind(), width));
}

void StopVoice(std::uint16_t voice) {
  // Checked before the cast to 8 bits, which would turn voice 256 into voice 0.
  if (voice >= kMaxChannels) return;
  platform::InterruptsOff guard;
  StopVoiceNow(static_cast<std::uint8_t>(voice));
}

void SetSampleMute(std::uint16_t instrument, std::uint16_t sample, std::uint8_t value) {
  const auto record = SampleRecordAt(instrument, sample);
  if (record) record->SetSampleMuted(value);
}

}  // namespace prism::player
