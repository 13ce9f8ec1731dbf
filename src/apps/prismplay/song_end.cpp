#include "apps/prismplay/song_end.h"

namespace prism::prismplay {

namespace {
// The loop count a stop command or speed 0 leaves.
constexpr std::uint8_t kStoppedLoopCount = 255;
}  // namespace

bool SongEnd::RowStarted(double seconds, std::uint8_t loop_count) {
  if (loops_ != 0 && loop_count >= loops_) return true;
  last_row_ = seconds;
  return false;
}

bool SongEnd::Stopped(double now, std::uint8_t loop_count) const {
  if (loop_count == kStoppedLoopCount) return true;
  return now - last_row_ >= kRowlessSecondsEnd;
}

}  // namespace prism::prismplay
