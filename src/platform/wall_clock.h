#pragma once
// The wall clock: a host thread that advances the machine at real-time pace,
// for a display without a sound device.

#include <atomic>
#include <thread>

#include "platform/types.h"

namespace prism::platform {

class Machine;

class WallClock {
 public:
  explicit WallClock(Machine& machine);
  ~WallClock();
  WallClock(const WallClock&) = delete;
  WallClock& operator=(const WallClock&) = delete;
  // While paused, machine time stands still; it goes on from there after.
  void SetPaused(bool paused) { paused_.store(paused); }

 private:
  void Run();
  Machine& machine_;
  std::atomic<bool> running_{true};
  std::atomic<bool> paused_{false};
  std::thread thread_;
};

// Converts the frames an audio device asks for into machine time, carrying
// the remainder so that no input clock is lost over a long run.
class AudioClockPacer {
 public:
  explicit AudioClockPacer(std::uint32_t device_rate_hz) : rate_(device_rate_hz) {}
  // The machine time at which frame_count more device frames have passed.
  Ticks Advance(std::uint64_t frame_count) {
    frames_ += frame_count;
    return frames_ * kPitInputHz / rate_;
  }

 private:
  std::uint32_t rate_;
  std::uint64_t frames_ = 0;
};

}  // namespace prism::platform
