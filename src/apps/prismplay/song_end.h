#pragma once
// When a song has ended, the same way in live play, in rendering and in
// measuring its length: it has looped back as often as asked (0: never
// ends by looping), or it stopped: speed 0 or a stop command froze it (the
// player's loop count reads 255 then), or no row has started for 5 s.

#include <cstdint>

namespace prism::prismplay {

// A stopped song can sit on its last row, holding its notes; 5 s without a
// new row is longer than any row at speed 31 and tempo 32 with a pattern
// delay of 15 (about 4.7 s), so no playing song is taken for stopped.
inline constexpr double kRowlessSecondsEnd = 5.0;

class SongEnd {
 public:
  explicit SongEnd(std::uint32_t loops) : loops_(loops) {}

  // A row started at play time seconds (the player's clock, which stands
  // still while paused), with the loop count as the row began. True when
  // the row starts past the end: the song has looped enough.
  bool RowStarted(double seconds, std::uint8_t loop_count);
  // Whether the song stopped by itself by play time now.
  bool Stopped(double now, std::uint8_t loop_count) const;
  // Play time of the last row start: where a stopped song ended.
  double last_row_seconds() const { return last_row_; }

 private:
  std::uint32_t loops_;
  double last_row_ = 0;
};

}  // namespace prism::prismplay
