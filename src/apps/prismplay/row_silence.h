#pragma once
// The end of a song that stops starting rows: an XM at tempo 1 or 2 never
// ticks, a song can wait on a pattern delay or a speed without end. When no
// row has started for five seconds of machine time, rendering or live play
// counts the song as ended rather than play silence to a cap.

#include "platform/types.h"

namespace prism::prismplay {

class RowSilence {
 public:
  static constexpr double kSeconds = 5.0;
  static constexpr platform::Ticks kTicks = static_cast<platform::Ticks>(kSeconds * platform::kPitInputHz);

  // Counting starts at `now` (the start of playback).
  explicit RowSilence(platform::Ticks now) : last_row_(now) {}
  void RowStarted(platform::Ticks when) {
    if (when > last_row_) last_row_ = when;
  }
  bool Ended(platform::Ticks now) const { return now >= last_row_ && now - last_row_ >= kTicks; }

 private:
  platform::Ticks last_row_;
};

}  // namespace prism::prismplay
