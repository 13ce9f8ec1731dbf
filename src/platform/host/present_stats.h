#pragma once
// prism --stats: how evenly the window showed its frames. Each presented
// frame gives the wall time it was due (released by the pacing) and the
// time it reached the screen; the summary is the spread of the gaps between
// presented frames, the frames shown more than a refresh after they were
// due, and the sound device's underruns.

#include <cstdint>
#include <string>
#include <vector>

namespace prism::host {

class PresentStats {
 public:
  void Presented(std::int64_t due_ns, std::int64_t shown_ns);
  std::uint64_t frames() const { return frames_; }
  // Gap percentile p (0 to 100) in milliseconds, nearest rank; 0 without
  // gaps.
  double GapPercentileMs(double p) const;
  std::uint64_t late() const { return late_; }
  // "prism: frames N, gap ms p1 A p50 B p99 C, late L, underruns U"
  std::string Summary(std::uint64_t underruns) const;

 private:
  std::uint64_t frames_ = 0;
  std::uint64_t late_ = 0;
  std::int64_t last_shown_ns_ = 0;
  std::vector<std::int64_t> gaps_ns_;
};

}  // namespace prism::host
