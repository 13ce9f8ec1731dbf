/*
 * Redraws one status line on standard error while a recording runs. Update may be called for each
 * frame, as it prints only when the interval has passed; Finish prints regardless and ends the
 * line.
 */
#include "platform/host/headless/progress_meter.h"

#include <cstdio>

namespace prism::host {

ProgressMeter::ProgressMeter(bool enabled) : enabled_(enabled), start_(Clock::now()), last_(start_) {}

void ProgressMeter::Update(std::uint64_t frames, platform::Ticks show_time) {
  if (!enabled_) return;
  const auto now = Clock::now();
  // last_ starts equal to start_, so the first 250 ms print nothing.
  if (now - last_ < kInterval) return;
  last_ = now;
  Print(frames, show_time);
}

void ProgressMeter::Finish(std::uint64_t frames, platform::Ticks show_time) {
  if (!enabled_) return;
  Print(frames, show_time);
  std::fputc('\n', stderr);
}

double ProgressMeter::FramesPerSecond(std::uint64_t frames) const {
  const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  return seconds > 0 ? static_cast<double>(frames) / seconds : 0.0;
}

void ProgressMeter::Print(std::uint64_t frames, platform::Ticks show_time) {
  const double wall = std::chrono::duration<double>(Clock::now() - start_).count();
  // Ticks become seconds here; 10 s of show after 4 s of real time prints 2.50x.
  const double show = static_cast<double>(show_time) / platform::kPitInputHz;
  std::fprintf(stderr, "\rprism: recorded %llu frames, %.1f s of show, %.2fx real time ",
               static_cast<unsigned long long>(frames), show, wall > 0 ? show / wall : 0.0);
  std::fflush(stderr);
}

}  // namespace prism::host
