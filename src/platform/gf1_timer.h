#pragma once
// One of the GF1's two timers: its 8-bit preload counts up once per base
// period (80 us for timer 1, 320 us for timer 2) and the timer signals when
// the count passes FFh, then starts again from the preload current at that
// moment. The base periods are kept exact in machine time, so timer 1 at
// F6h fires 1,250 times in every second of machine time.

#include <cstdint>

#include "platform/types.h"

namespace prism::platform {

class Gf1Timer {
 public:
  explicit Gf1Timer(std::uint32_t base_period_us) : base_period_us_(base_period_us) {}

  // Starting a running timer changes nothing; the first expiry comes one
  // whole period after the start.
  void Start(Ticks now);
  void Stop() { running_ = false; }
  bool running() const { return running_; }

  // The machine time of the next expiry, kNever while stopped. Asked at
  // every event of the machine, so worked out only when it changes.
  Ticks NextExpiry() const { return running_ ? next_expiry_ : kNever; }
  // Called once the machine has reached NextExpiry(): the next period begins.
  void Expire();

  std::uint8_t preload = 0xFF;

 private:
  // Machine time of base tick n after the start.
  Ticks TimeOfBaseTick(std::uint64_t n) const;

  std::uint32_t base_period_us_;
  bool running_ = false;
  Ticks origin_ = 0;
  std::uint64_t expiry_tick_ = 0;  // base ticks from the start to the next expiry
  Ticks next_expiry_ = 0;           // TimeOfBaseTick(expiry_tick_)
};

}  // namespace prism::platform
