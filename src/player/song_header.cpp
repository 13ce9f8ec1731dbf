/*
 * Holds the shared song model; its reset touches only pattern and order data.
 */
#include "player/song_header.h"

namespace prism::player {

SongHeader Song;
std::array<std::uint32_t, kMaxPatterns> PatternTable = [] {
  std::array<std::uint32_t, kMaxPatterns> table{};
  // Zero would be a real offset.
  table.fill(kNoPatternData);
  return table;
}();
std::array<std::uint8_t, kMaxPatterns> PatternLastRow{};
std::array<std::uint8_t, kMaxChannels> ChannelSide{};

void ResetPatternModel() {
  PatternTable.fill(kNoPatternData);
  // The initial zeros would mean one-row patterns.
  PatternLastRow.fill(63);
  Song.OrderList.fill(0);
  Song.PatternBytes = 0;
}

}  // namespace prism::player
