#include "player/level_meters.h"

#include "player/player_state.h"

namespace prism::player {

namespace {
constexpr std::uint8_t kTriggerInterrupts = 96;
}

void AgeLevelMeters() {
  for (ChannelState& ch : Channels) {
    ++ch.LevelTimer;
    if ((ch.LevelTimer & 0x0F) != 0) continue;
    if (ch.Level != 0) ch.Level -= 1;
    if (ch.LevelTimer >= kTriggerInterrupts) {
      ch.LevelTimer = 0;
      ch.Triggered = 0;
    }
  }
}

}  // namespace prism::player
