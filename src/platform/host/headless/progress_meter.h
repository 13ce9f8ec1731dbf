#pragma once
// The recorder's progress line on standard error: frames, seconds of show
// time and speed against real time, redrawn a few times a second at most.

#include <chrono>
#include <cstdint>

#include "platform/types.h"

namespace prism::host {

class ProgressMeter {
 public:
  explicit ProgressMeter(bool enabled);
  void Update(std::uint64_t frames, platform::Ticks show_time);
  // The last line, and the end of it.
  void Finish(std::uint64_t frames, platform::Ticks show_time);
  // Frames recorded per second of real time so far.
  double FramesPerSecond(std::uint64_t frames) const;

 private:
  void Print(std::uint64_t frames, platform::Ticks show_time);
  using Clock = std::chrono::steady_clock;
  static constexpr auto kInterval = std::chrono::milliseconds(250);
  bool enabled_;
  Clock::time_point start_;
  Clock::time_point last_;
};

}  // namespace prism::host
