#include "platform/release_clock.h"

#include <algorithm>
#include <cmath>

namespace prism::platform {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr double kNominalRate = static_cast<double>(kPitInputHz) / kNsPerSecond;

// A second-order loop of about 1 Hz bandwidth at a 11.6 ms period: each
// step moves the line's position by a tenth of its error and its rate by a
// two-hundredth, so one uneven callback shifts a frame by a tenth of its
// lateness and the rate settles within a second or two.
constexpr double kPositionGain = 0.1;
constexpr double kRateGain = 0.005;
// A device is taken to run within this share of its stated rate; beyond
// it (a stall, a resume) the line starts again from the step.
constexpr double kRateSpread = 0.1;

}  // namespace

void ReleaseClock::Step(Ticks from, Ticks to, std::int64_t wall_ns) {
  const Ticks period = to - std::min(from, to);
  if (!started_) {
    anchor_ = from;
    rate_ = kNominalRate;
  } else {
    // The line goes on from where it is now, so the estimate never goes
    // back; the step's error bends it over the coming period.
    const Ticks here = EstimateAt(wall_ns);
    const double error = static_cast<double>(from) - static_cast<double>(here);
    const double period_ns = static_cast<double>(period) / rate_;
    anchor_ = here;
    if (period_ns <= 0.0 || std::abs(error) > 2.0 * static_cast<double>(period)) {
      // Far off: a stalled or restarted device. Start again at the step.
      anchor_ = std::max(from, here);
      rate_ = kNominalRate;
    } else {
      rate_ = std::clamp(rate_ + kRateGain * error / period_ns, kNominalRate * (1.0 - kRateSpread),
                         kNominalRate * (1.0 + kRateSpread));
    }
    slope_ = std::max(rate_ + (period_ns > 0.0 ? kPositionGain * error / period_ns : 0.0), rate_ * 0.5);
  }
  if (!started_ || slope_ <= 0.0) slope_ = rate_;
  limit_ = std::max(to + period, anchor_);
  anchor_ns_ = wall_ns;
  started_ = true;
}

Ticks ReleaseClock::EstimateAt(std::int64_t wall_ns) const {
  if (!started_) return 0;
  // No step lasts a second; bounding the wall time so keeps the product
  // in range.
  const std::int64_t elapsed_ns = std::clamp<std::int64_t>(wall_ns - anchor_ns_, 0, kNsPerSecond);
  const auto elapsed = static_cast<Ticks>(std::floor(static_cast<double>(elapsed_ns) * slope_));
  return std::min(anchor_ + elapsed, limit_);
}

std::optional<std::int64_t> ReleaseClock::WallTimeOf(Ticks t) const {
  if (!started_ || t > limit_) return std::nullopt;
  if (t <= anchor_) return anchor_ns_;
  // Rounded up, and checked against the estimate itself, so that at the
  // time returned the estimate has reached t.
  auto ns = static_cast<std::int64_t>(std::ceil(static_cast<double>(t - anchor_) / slope_));
  while (EstimateAt(anchor_ns_ + ns) < t) ++ns;
  return anchor_ns_ + ns;
}

}  // namespace prism::platform
