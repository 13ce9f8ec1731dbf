#include "platform/release_clock.h"

#include <algorithm>

namespace prism::platform {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

}  // namespace

void ReleaseClock::Step(Ticks from, Ticks to, std::int64_t wall_ns) {
  // A step that starts behind the estimate (the device asked early) starts
  // from where the estimate already was, so the estimate never goes back.
  const Ticks floor = started_ ? EstimateAt(wall_ns) : from;
  const Ticks period = to - std::min(from, to);
  limit_ = to + period;
  from_ = std::min(std::max(from, floor), limit_);
  to_ = to;
  wall_ns_ = wall_ns;
  started_ = true;
}

Ticks ReleaseClock::EstimateAt(std::int64_t wall_ns) const {
  if (!started_) return 0;
  // No step lasts a second; bounding the wall time so keeps the product
  // below 2^64.
  const std::int64_t elapsed_ns = std::clamp<std::int64_t>(wall_ns - wall_ns_, 0, kNsPerSecond);
  const Ticks elapsed = static_cast<Ticks>(elapsed_ns) * kPitInputHz / kNsPerSecond;
  return std::min(from_ + elapsed, limit_);
}

std::optional<std::int64_t> ReleaseClock::WallTimeOf(Ticks t) const {
  if (!started_ || t > limit_) return std::nullopt;
  if (t <= from_) return wall_ns_;
  // Rounded up, so that at the time returned the estimate has reached t.
  const Ticks ticks = t - from_;
  return wall_ns_ + static_cast<std::int64_t>((ticks * kNsPerSecond + kPitInputHz - 1) / kPitInputHz);
}

}  // namespace prism::platform
