// The volume commands: slides, set volume, tremolo, tremor, note cut and the
// global volume. Volumes stay within 0..64.
#include <algorithm>

#include "player/commands.h"
#include "player/pitch_tables.h"
#include "player/song_header.h"

namespace prism::player {

namespace {

constexpr int kMaxVolume = 64;

std::uint8_t Low(std::uint8_t p) { return p & 0x0F; }
std::uint8_t High(std::uint8_t p) { return p >> 4; }

// Taking an int lets a slide pass below zero first: 3 - 5 is -2 and becomes 0 rather than a large
// unsigned volume.
std::uint16_t LimitVolume(int volume) { return static_cast<std::uint16_t>(std::clamp(volume, 0, kMaxVolume)); }

// Lasting changes write both fields. Tremolo starts from BaseVolume each time, so a change made to
// Volume alone would be lost at its next tick.
void SetBoth(ChannelState& ch, std::uint16_t volume) {
  ch.Volume = volume;
  ch.BaseVolume = volume;
}

}  // namespace

// On later ticks the high nibble wins.
void VolumeSlideStep(ChannelState& ch, std::uint8_t parameter) {
  // Parameter 35h raises the volume by 3 and ignores the 5; 05h lowers it by 5.
  if (High(parameter) != 0) {
    ch.Volume = LimitVolume(ch.Volume + High(parameter));
  } else {
    ch.Volume = LimitVolume(ch.Volume - Low(parameter));
  }
  ch.BaseVolume = ch.Volume;
}

void VolumeSlideFirst(const CommandCall& call) {
  // Called ahead of the test so that it also runs in songs without fast slides.
  const std::uint8_t p = MemoryParameter(call);
  if (Song.FastVolumeSlides != 1) return;
  // On the first tick of a fast slide the low nibble wins.
  ChannelState& ch = Channels[call.channel];
  // Here 35h lowers the volume by 5, the opposite choice to VolumeSlideStep.
  if (Low(p) != 0) {
    ch.Volume = LimitVolume(ch.Volume - Low(p));
  } else {
    ch.Volume = LimitVolume(ch.Volume + High(p));
  }
  ch.BaseVolume = ch.Volume;
}

void VolumeSlideLater(const CommandCall& call) { VolumeSlideStep(Channels[call.channel], call.parameter); }

void SetVolumeFirst(const CommandCall& call) { SetBoth(Channels[call.channel], LimitVolume(call.parameter)); }

void FineVolumeSlideUpFirst(const CommandCall& call) {
  ChannelState& ch = Channels[call.channel];
  SetBoth(ch, LimitVolume(ch.Volume + MemoryParameter(call)));
}

void FineVolumeSlideDownFirst(const CommandCall& call) {
  ChannelState& ch = Channels[call.channel];
  SetBoth(ch, LimitVolume(ch.Volume - MemoryParameter(call)));
}

void TremoloFirst(const CommandCall& call) {
  // A zero parameter keeps the speed and depth already set.
  if (call.parameter == 0) return;
  ChannelState& ch = Channels[call.channel];
  // Both are taken, even a zero nibble.
  ch.TremoloSpeed = static_cast<std::uint8_t>(High(call.parameter) * 4);
  // Parameter 47h gives speed 16 and depth 7. TremoloPos is eight bits wide, so at speed 16 it
  // comes round after 16 ticks.
  ch.TremoloDepth = Low(call.parameter);
}

void TremoloLater(const CommandCall& call) {
  ChannelState& ch = Channels[call.channel];
  ch.TremoloPos = static_cast<std::uint8_t>(ch.TremoloPos + ch.TremoloSpeed);
  // Without a waveform the offset is 0 and Volume falls back to BaseVolume. A wave value of 64 at
  // depth 8 adds 512 / 64 = 8.
  const std::int32_t wave = Player.TremoloWave != nullptr ? Player.TremoloWave[ch.TremoloPos] : 0;
  // The base volume stays; the tremolo is heard on this tick only.
  ch.Volume = LimitVolume(ch.BaseVolume + ((wave * ch.TremoloDepth) >> 6));
}

void TremoloWaveformFirst(const CommandCall& call) { Player.TremoloWave = CommandWaveform(call.parameter); }

void NoteCutLater(const CommandCall& call) {
  ChannelState& ch = Channels[call.channel];
  // Parameter 3 silences the channel from TickInRow 3 to the end of the row; if the row ends
  // sooner, nothing is cut. BaseVolume is kept.
  if (call.parameter != 0 && ch.TickInRow >= call.parameter) ch.Volume = 0;
}

void TremorFirst(const CommandCall& call) {
  ChannelState& ch = Channels[call.channel];
  if (call.parameter != 0) {
    ch.TremorOnTime = High(call.parameter);
    ch.TremorOffTime = Low(call.parameter);
  }
  // A PrevCommand of 20h lets the running on/off cycle continue. Saving the volume again in that
  // case could pick up the 0 written by an off phase.
  if (ch.PrevCommand != 0x20) {
    ch.TremorVolume = ch.Volume;
    ch.TremorOn = 1;
    ch.TremorCount = 0;
  }
}

// The state changes after the tick has been counted. Parameter 21h from a fresh start sounds for
// two ticks, is silent for one, then repeats; a time of 0 still lasts one tick.
void TremorLater(const CommandCall& call) {
  ChannelState& ch = Channels[call.channel];
  auto c = static_cast<std::uint8_t>(ch.TremorCount + 1);
  if (ch.TremorOn != 0) {
    SetBoth(ch, ch.TremorVolume);
    if (c >= ch.TremorOnTime) {
      c = 0;
      ch.TremorOn = 0;
    }
  } else {
    SetBoth(ch, 0);
    if (c >= ch.TremorOffTime) {
      c = 0;
      ch.TremorOn = 1;
    }
  }
  ch.TremorCount = c;
}

// OutputVolume multiplies by this value for every channel it handles, and parameters above 64
// count as 64.
void SetGlobalVolumeFirst(const CommandCall& call) { Player.GlobalVolume = LimitVolume(call.parameter); }

// The returned parameter is dropped because the slide itself happens on the later ticks.
void GlobalVolumeSlideFirst(const CommandCall& call) { MemoryParameter(call); }

void GlobalVolumeSlideLater(const CommandCall& call) {
  // The high nibble wins as in VolumeSlideStep, and the result stays within 0..64.
  if (High(call.parameter) != 0) {
    Player.GlobalVolume = LimitVolume(Player.GlobalVolume + High(call.parameter));
  } else {
    Player.GlobalVolume = LimitVolume(Player.GlobalVolume - Low(call.parameter));
  }
}

}  // namespace prism::player
