// The even release of paced frames with the audio clock: a fake sound
// device that asks for 512 frames at a time (11.6 ms at 44,100 Hz), and the
// wall times at which successive 70 Hz refreshes are released. Wall time is
// simulated, so nothing here depends on the machine's speed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/release_clock.h"
#include "platform/types.h"
#include "platform/wall_clock.h"

namespace prism::platform {
namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr std::uint32_t kDeviceHz = 44'100;
constexpr std::uint64_t kDeviceFrames = 512;

Ticks Refresh(std::uint64_t k) { return (k * kPitInputHz + kRefreshHz - 1) / kRefreshHz; }

struct Release {
  std::vector<double> gaps_ms;
  // How far the estimate ever got ahead of the machine's own time.
  Ticks most_ahead = 0;
};

// Runs a fake device for `seconds` whose callbacks come every 512 frames
// of wall time (times wall_scale: a device whose clock runs fast or slow),
// each late by jitter_ns[i % size], and releases every
// refresh at the first wall nanosecond at which the estimate reaches it
// (as a wait would, woken at WallTimeOf or at the next step).
Release ReleaseRefreshes(int seconds, const std::vector<std::int64_t>& jitter_ns, double wall_scale = 1.0) {
  ReleaseClock clock;
  AudioClockPacer pacer(kDeviceHz);
  Release result;
  Ticks machine = 0;
  std::uint64_t refresh = 1;
  std::int64_t last_release = -1;
  const std::uint64_t steps = static_cast<std::uint64_t>(seconds) * kDeviceHz / kDeviceFrames;
  const auto callback_ns = [&](std::uint64_t i) {
    const auto on_time = static_cast<double>(i * kDeviceFrames * kNsPerSecond / kDeviceHz) * wall_scale;
    return static_cast<std::int64_t>(on_time) + jitter_ns[i % jitter_ns.size()];
  };
  for (std::uint64_t i = 0; i < steps; ++i) {
    const Ticks from = machine;
    machine = pacer.Advance(kDeviceFrames);
    clock.Step(from, machine, callback_ns(i));
    // Every refresh that this step's estimate reaches before the next step
    // comes is released in it.
    while (auto due = clock.WallTimeOf(Refresh(refresh))) {
      const std::int64_t at = std::max(*due, callback_ns(i));
      if (at >= callback_ns(i + 1)) break;
      EXPECT_GE(clock.EstimateAt(at), Refresh(refresh));
      const Ticks estimate = clock.EstimateAt(at);
      result.most_ahead = std::max(result.most_ahead, estimate > machine ? estimate - machine : 0);
      if (last_release >= 0) result.gaps_ms.push_back(static_cast<double>(at - last_release) / 1e6);
      last_release = at;
      ++refresh;
    }
  }
  return result;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size() - 1));
  return values[index];
}

TEST(ReleaseClock, RefreshesLeaveEvenlyBetweenCoarseDeviceSteps) {
  const Release release = ReleaseRefreshes(10, {0});
  ASSERT_GT(release.gaps_ms.size(), 690u);
  // Released on the device's steps they would be 11.6 or 23.2 ms apart;
  // evenly, every gap is one refresh (14.29 ms), give or take a tick.
  EXPECT_GE(*std::min_element(release.gaps_ms.begin(), release.gaps_ms.end()), 14.2);
  EXPECT_LE(*std::max_element(release.gaps_ms.begin(), release.gaps_ms.end()), 14.4);
  EXPECT_LE(release.most_ahead, kDeviceFrames * kPitInputHz / kDeviceHz + 1) << "at most a device period ahead";
}

TEST(ReleaseClock, ADeviceThatCallsBackUnevenlyStillReleasesNearlyEvenly) {
  // Callbacks up to 3 ms late, in a pattern, as a busy system delivers them.
  const Release release = ReleaseRefreshes(10, {0, 3'000'000, 1'000'000, 0, 2'500'000, 500'000});
  EXPECT_GE(Percentile(release.gaps_ms, 1), 12.5);
  EXPECT_LE(Percentile(release.gaps_ms, 99), 16.5);
  EXPECT_NEAR(Percentile(release.gaps_ms, 50), 14.29, 0.3);
  EXPECT_LE(release.most_ahead, kDeviceFrames * kPitInputHz / kDeviceHz + 1);
}

TEST(ReleaseClock, ADeviceWhoseClockRunsFastOrSlowIsFollowedEvenly) {
  // SDL's dummy driver calls back every 11 ms for 11.6 ms of sound; a real
  // device's crystal is off by far less. Callbacks also come up to 1.5 ms
  // late. The frames keep to the device's rate, evenly.
  for (const double scale : {0.95, 0.999, 1.03}) {
    SCOPED_TRACE(testing::Message() << "device period x" << scale);
    const Release release = ReleaseRefreshes(20, {0, 1'500'000, 200'000, 0, 900'000, 100'000, 0}, scale);
    const double refresh_ms = 1000.0 / kRefreshHz * scale;
    // The first second is the loop finding the rate.
    const std::vector<double> settled(release.gaps_ms.begin() + kRefreshHz, release.gaps_ms.end());
    EXPECT_NEAR(Percentile(settled, 50), refresh_ms, 0.05);
    EXPECT_GE(Percentile(settled, 1), refresh_ms - 0.8);
    EXPECT_LE(Percentile(settled, 99), refresh_ms + 0.8);
    EXPECT_LE(release.most_ahead, kDeviceFrames * kPitInputHz / kDeviceHz + 1);
  }
}

TEST(ReleaseClock, TheEstimateNeverGoesBackNorPastTheStep) {
  ReleaseClock clock;
  EXPECT_FALSE(clock.WallTimeOf(1));
  clock.Step(0, 13'853, 1'000'000);
  EXPECT_EQ(clock.EstimateAt(1'000'000), 0u);
  EXPECT_EQ(clock.EstimateAt(1'000'000 + kNsPerSecond / 100), 11'931u);
  // At most one step's length past the step.
  EXPECT_EQ(clock.EstimateAt(1'000'000 + kNsPerSecond), 27'706u);
  EXPECT_FALSE(clock.WallTimeOf(27'707));
  // An early step starts from where the estimate already is.
  clock.Step(0, 27'706, 1'000'000 + kNsPerSecond / 200);
  EXPECT_EQ(clock.EstimateAt(1'000'000 + kNsPerSecond / 200), 5'965u);
}

}  // namespace
}  // namespace prism::platform
