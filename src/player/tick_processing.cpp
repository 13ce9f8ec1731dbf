#include "player/tick_processing.h"

#include <algorithm>

#include "player/command_dispatch.h"
#include "player/player_state.h"
#include "player/row_start.h"
#include "player/song_header.h"
#include "player/voice_tick.h"

namespace prism::player {

void EffectTick() {
  const std::uint16_t channels = std::min<std::uint16_t>(Song.PlayedChannelCount, kMaxChannels);
  for (std::uint8_t c = 0; c < channels; ++c) {
    ChannelState& ch = Channels[c];
    ++ch.TickInRow;
    ch.PrevVolume = ch.Volume;
    // Base note, low-nibble note, high-nibble note, and round again.
    ch.ArpeggioStep = static_cast<std::uint16_t>(ch.ArpeggioStep + 2);
    if (ch.ArpeggioStep >= 6) ch.ArpeggioStep = 0;
    ch.PeriodDelta = 0;
    VolumeColumnLaterTick(c);
    LaterTickCommand(c);
    VoiceTick(c);
  }
}

void TickProcessing() {
  Player.SinceTick = 0;
  // Speed 0 freezes the song on its row: every tick is an effect tick.
  if (Player.Speed == 0) {
    EffectTick();
    return;
  }
  // A countdown already at 0 (a speed restored to 0 and then raised) starts
  // the row now instead of wrapping to 65,535 ticks.
  if (Player.TickCountdown <= 1) {
    RowTick();
    return;
  }
  --Player.TickCountdown;
  EffectTick();
}

}  // namespace prism::player
