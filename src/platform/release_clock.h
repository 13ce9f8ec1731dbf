#pragma once
// When to release a paced frame with the audio clock. The sound device asks
// for sound in blocks (512 frames, 11.6 ms) coarser than a refresh
// (14.3 ms), so machine time moves in steps; frames released on those steps
// would leave 11.6 or 23.2 ms apart. Instead each frame waits for an even
// estimate of machine time: a line through the device's steps, its slope
// the device's own rate as measured over the last second or so and its
// position pulled a little towards each step as it comes, never more than
// one device period past the step's end and never going back. That period
// of slack lets a callback come late by up to a period without holding
// frames back; a device whose clock runs fast or slow (SDL's dummy driver
// waits whole milliseconds) is followed at its rate, and callbacks that come
// unevenly move the line only a little. The sound is not touched, and the
// device stays the master clock.
//
// Wall time is passed in (nanoseconds of a steady clock), so the estimate
// can be checked without real time passing.

#include <cstdint>
#include <optional>

#include "platform/types.h"

namespace prism::platform {

class ReleaseClock {
 public:
  // The device took a step: the machine ran from `from` to `to`, and the
  // sound of it is handed over at wall time wall_ns.
  void Step(Ticks from, Ticks to, std::int64_t wall_ns);
  bool started() const { return started_; }
  // Estimated machine time at wall_ns.
  Ticks EstimateAt(std::int64_t wall_ns) const;
  // The wall time at which the estimate reaches t within the last step;
  // nothing when t lies beyond it (the next step must come first).
  std::optional<std::int64_t> WallTimeOf(Ticks t) const;

 private:
  bool started_ = false;
  // The estimate is anchor_ at anchor_ns_ and moves on at slope_ ticks a
  // nanosecond, up to limit_.
  Ticks anchor_ = 0, limit_ = 0;
  std::int64_t anchor_ns_ = 0;
  double slope_ = 0.0;
  // The device's measured rate, ticks a nanosecond.
  double rate_ = 0.0;
};

}  // namespace prism::platform
