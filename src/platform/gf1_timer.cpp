#include "platform/gf1_timer.h"

namespace prism::platform {

namespace {
constexpr std::uint64_t kMicrosecondsPerSecond = 1'000'000;
}

Ticks Gf1Timer::TimeOfBaseTick(std::uint64_t n) const {
  // Rounded up to the input clock at or after the exact moment.
  const std::uint64_t scaled = n * base_period_us_ * kPitInputHz;
  return origin_ + (scaled + kMicrosecondsPerSecond - 1) / kMicrosecondsPerSecond;
}

void Gf1Timer::Start(Ticks now) {
  if (running_) return;
  running_ = true;
  origin_ = now;
  expiry_tick_ = 256u - preload;
  next_expiry_ = TimeOfBaseTick(expiry_tick_);
}

void Gf1Timer::Expire() {
  expiry_tick_ += 256u - preload;
  next_expiry_ = TimeOfBaseTick(expiry_tick_);
}

}  // namespace prism::platform
