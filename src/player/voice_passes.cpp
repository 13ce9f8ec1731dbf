/*
 * Carries the tick's channel state into the card's voice registers in two steps, one interrupt
 * apart. Pass A ramps the voices with a pending restart or sample offset down to the floor; pass B
 * loads addresses, ramps to the new volume, writes frequencies and then starts voices. They are
 * tied by PrevOutVolume, which pass A zeroes so that pass B ramps up from silence, and by
 * VoiceAction and SampleOffset, which pass B clears at its end. The register helpers act on the
 * selected voice, so SelectVoice has to come before them.
 */
#include "player/voice_passes.h"

#include <algorithm>

#include "player/card_access.h"
#include "player/card_ports.h"
#include "player/instrument_records.h"
#include "player/level_meters.h"
#include "player/player_state.h"
#include "player/song_header.h"

namespace prism::player {

namespace {

constexpr std::uint8_t kRampDown = 0x40;
constexpr std::uint8_t kRampUp = 0x00;
constexpr std::uint8_t kLoopBit = 0x08;
constexpr std::uint8_t kBidirectionalBit = 0x10;
constexpr std::uint8_t kSixteenBitData = 0x04;

std::uint16_t PlayedChannels() { return std::min<std::uint16_t>(Song.PlayedChannelCount, kMaxChannels); }

std::uint8_t HighByte(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }

std::uint16_t VolumeWord(std::uint16_t out_volume) {
  return VolumeTable[std::min<std::uint16_t>(out_volume, kFullOutVolume)];
}

bool ChannelHeard(std::uint8_t c, const ChannelState& ch) {
  if ((Player.ChannelMask & (1u << c)) == 0) return false;
  return SampleRecordHeard(ch.Instrument, ch.Sample);
}

// The voice is stopped before its addresses change and is left stopped; VoicePassB starts it
// later, once its ramp and frequency are set.
void RestartAddresses(const ChannelState& ch) {
  WriteRegister8(kVoiceControl, kVoiceStop);
  CardPause(kVoicePauseReads);
  WriteVoiceAddress(kCurrentPositionHigh, ch.StartAddress + ch.SampleOffset);
  CardPause(kVoicePauseReads);
  WriteVoiceAddress(kLoopEndHigh, ch.EndAddress);
  WriteVoiceAddress(kLoopStartHigh, ch.LoopAddress);
  WriteRegister8(kVoiceControl, kVoiceStop);
}

void RampVolume(ChannelState& ch, std::uint16_t target) {
  std::uint16_t s = VolumeWord(ch.PrevOutVolume);
  std::uint16_t e = VolumeWord(target);
  // The ramp limits hold only the high byte of a volume word. When both high bytes agree there is
  // no distance to ramp, so the full word is written directly.
  if (HighByte(s) == HighByte(e)) {
    WriteRegister8(kVolumeRampControl, kRampStop);
    WriteRegister16(kCurrentVolume, e);
    return;
  }
  WriteRegister8(kVolumeRampControl, kRampStop);
  // Volume words compare unsigned; the ramp runs from the lower to the
  // higher with the direction bit saying which end it starts from.
  std::uint8_t direction = kRampUp;
  // Going from C000h to A000h, for example, swaps the two: start A0h, end C0h, direction down.
  if (s >= e) {
    direction = kRampDown;
    std::swap(s, e);
  }
  WriteRegister8(kVolumeRampStart, HighByte(s));
  WriteRegister8(kVolumeRampEnd, HighByte(e));
  WriteRegister8(kVolumeRampControl, direction);
}

// Vibrato takes precedence over arpeggio, and arpeggio over the plain frequency. ArpeggioStep runs
// 0, 2, 4, which halves to the table index 0, 1, 2.
void WriteFrequency(ChannelState& ch) {
  std::uint16_t f = ch.Frequency;
  bool write = true;
  if (ch.VibratoActive != 0) {
    f = ch.VibratoFrequency;
  } else if (ch.ArpeggioActive != 0) {
    f = ch.ArpeggioFrequency[std::min<std::uint16_t>(ch.ArpeggioStep / 2, 2)];
  } else if (ch.PrevVibratoActive != 1 && ch.PrevArpeggioActive != 1 && ch.Frequency == ch.PrevFrequency) {
    // The write is skipped only if neither effect was active before. After one ends, the card may
    // still hold its shifted frequency, so the plain one is sent even though it did not change.
    write = false;
  }
  if (write) {
    WriteRegister16(kFrequencyControl, f);
    ch.SentFrequency = f;
  }
  ch.PrevFrequency = ch.Frequency;
}

}  // namespace

// A ping-pong loop with 16-bit data gives 08h + 10h + 04h = 1Ch; an unlooped 8-bit sample gives 0.
unsigned char StartVoiceControl(unsigned char loop_mode, unsigned char is_16_bit) {
  std::uint8_t control = 0;
  if (loop_mode == kForwardLoop) control = kLoopBit;
  if (loop_mode >= kPingPongLoop) control = kLoopBit | kBidirectionalBit;
  if (is_16_bit == kSixteenBit) control |= kSixteenBitData;
  return control;
}

void VoicePassA() {
  const std::uint16_t channels = PlayedChannels();
  for (std::uint8_t c = 0; c < channels; ++c) {
    ChannelState& ch = Channels[c];
    if (ch.VoiceAction == kVoiceNothing && ch.SampleOffset == 0) continue;
    SelectVoice(c);
    // Read before PrevOutVolume is cleared below, because the fade has to begin at the level now
    // sounding.
    const std::uint16_t v = VolumeWord(ch.PrevOutVolume);
    ch.PrevOutVolume = 0;
    ch.PrevVolume = 0;
    WriteRegister8(kVolumeRampControl, kRampStop);
    WriteRegister8(kVolumeRampStart, HighByte(VolumeTable[0]));
    WriteRegister8(kVolumeRampEnd, HighByte(v));
    // Down from the present volume to the floor at the card's ramp rate,
    // during the one interrupt before pass B.
    WriteRegister8(kVolumeRampControl, kRampDown);
  }
}

void VoicePassB() {
  const std::uint16_t channels = PlayedChannels();
  for (std::uint8_t c = 0; c < channels; ++c) {
    ChannelState& ch = Channels[c];
    SelectVoice(c);
    if (ch.VoiceAction >= kVoiceRestartStopped) {
      RestartAddresses(ch);
    } else if (ch.SampleOffset != 0) {
      WriteVoiceAddress(kCurrentPositionHigh, ch.StartAddress + ch.SampleOffset);
      CardPause(kVoicePauseReads);
    }
    if (ch.Volume != ch.PrevVolume) SetLevel(c, static_cast<std::uint8_t>(ch.Volume & 0xFF));
    std::uint16_t target = ch.OutVolume;
    // A channel that is not heard still gets its addresses and frequency; only its volume target
    // and meter are forced to 0.
    if (!ChannelHeard(c, ch)) {
      target = 0;
      SetLevel(c, 0);
    }
    RampVolume(ch, target);
    WriteFrequency(ch);
  }
  // Starting voices in a loop of their own, after every channel is set up, keeps notes of the same
  // tick close together.
  for (std::uint8_t c = 0; c < channels; ++c) {
    const ChannelState& ch = Channels[c];
    if (ch.VoiceAction != kVoiceRestartPlaying) continue;
    SelectVoice(c);
    WriteRegister8(kVoiceControl, StartVoiceControl(ch.LoopMode, ch.Is16Bit));
    CardPause(kVoicePauseReads);
  }
  // Without this the next pass A would fade the same voices and pass B would restart them again.
  for (ChannelState& ch : Channels) {
    ch.VoiceAction = kVoiceNothing;
    ch.SampleOffset = 0;
  }
}

}  // namespace prism::player
