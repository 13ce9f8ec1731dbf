/*
 * Collects the time between shown frames and counts late ones; the percentiles are worked out only
 * when asked for, from all gaps so far.
 */
#include "platform/host/present_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/types.h"

namespace prism::host {

namespace {

// One refresh of the 70 Hz display.
constexpr std::int64_t kRefreshNs = 1'000'000'000 / platform::kRefreshHz;

}  // namespace

void PresentStats::Presented(std::int64_t due_ns, std::int64_t shown_ns) {
  // The first frame has no predecessor, so n frames give n - 1 gaps.
  if (frames_ > 0) gaps_ns_.push_back(shown_ns - last_shown_ns_);
  last_shown_ns_ = shown_ns;
  ++frames_;
  if (shown_ns - due_ns > kRefreshNs) ++late_;
}

double PresentStats::GapPercentileMs(double p) const {
  if (gaps_ns_.empty()) return 0.0;
  // Sorting a copy leaves the recorded gaps in order of arrival.
  std::vector<std::int64_t> sorted = gaps_ns_;
  std::sort(sorted.begin(), sorted.end());
  const double rank = std::ceil(p / 100.0 * static_cast<double>(sorted.size()));
  // With 10 gaps, p 50 gives rank 5 and index 4; p 0 gives rank 0, raised to 1 so the index cannot
  // wrap below zero.
  const std::size_t index = static_cast<std::size_t>(std::clamp(rank, 1.0, static_cast<double>(sorted.size()))) - 1;
  return static_cast<double>(sorted[index]) / 1e6;
}

std::string PresentStats::Summary(std::uint64_t underruns) const {
  char line[160];
  std::snprintf(line, sizeof line, "prism: frames %llu, gap ms p1 %.1f p50 %.1f p99 %.1f, late %llu, underruns %llu",
                static_cast<unsigned long long>(frames_), GapPercentileMs(1), GapPercentileMs(50), GapPercentileMs(99),
                static_cast<unsigned long long>(late_), static_cast<unsigned long long>(underruns));
  return line;
}

}  // namespace prism::host
