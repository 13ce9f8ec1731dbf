/*
 * Formats the player's current state as a single line of text, read afresh through its getter
 * functions on each call.
 */
#include "apps/prismplay/status_line.h"

#include <cstdio>

#include "player/player.h"

namespace prism::prismplay {

namespace {
// Eight steps of a meter, and a mark for a muted channel.
constexpr const char* kMeterSteps[] = {" ", "\u2581", "\u2582", "\u2583", "\u2584", "\u2585", "\u2586", "\u2587", "\u2588"};
}

std::string StatusLine() {
  using namespace player;
  char head[160];
  const unsigned seconds = GetPlaySeconds();
  std::snprintf(head, sizeof head, "order %3u/%-3u pat %3u row %3u speed %2u tempo %3u %2u:%02u vol %2u%s |",
                GetOrder(), GetSongLength(), GetPattern(), GetRow(), GetSpeed(), GetTempo(), seconds / 60,
                seconds % 60, GetMasterVolume(), IsPaused() != 0 ? " paused" : "");
  std::string line = head;
  const std::uint16_t channels = GetChannelCount();
  // Shows the first 32 channels at most.
  for (std::uint16_t c = 0; c < channels && c < 32; ++c) {
    if (IsChannelMuted(c) != 0) {
      line += "x";
    } else {
      // Rounds up, so the faintest sound still shows: level 1 gives step 1, level 64 gives (512 +
      // 63) / 64 = 8, the last entry.
      line += kMeterSteps[(GetChannelLevel(c) * 8 + 63) / 64];
    }
  }
  line += "|";
  return line;
}

}  // namespace prism::prismplay
