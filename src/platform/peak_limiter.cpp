#include "platform/peak_limiter.h"

#include <algorithm>
#include <cmath>

namespace prism::platform {

PeakLimiter::PeakLimiter() { needed_.fill(1.0f); }

void PeakLimiter::SetFrameRate(double rate_hz) {
  release_ = rate_hz > 0 ? static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * rate_hz))) : 1.0f;
}

void PeakLimiter::Process(float frame[2]) {
  newest_ = (newest_ + 1) % kRing;
  const float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
  const float needed = peak > kFullScale ? kFullScale / peak : 1.0f;
  frames_[2 * newest_] = frame[0];
  frames_[2 * newest_ + 1] = frame[1];
  needed_[newest_] = needed;
  since_peak_ = needed < 1.0f ? 0 : std::min(since_peak_ + 1, kRing);

  // The ring holds the frame to give out, kLookAheadFrames before the
  // newest, and every frame after it.
  const std::uint32_t oldest = (newest_ + 1) % kRing;
  float limit = 1.0f;
  if (since_peak_ < kRing) {
    // Each frame of the window asks the gain at the frame given out to be
    // no more than a line from 1, kLookAheadFrames before that frame, down
    // to its own need.
    for (std::uint32_t ahead = 0; ahead <= kLookAheadFrames; ++ahead) {
      const float need = needed_[(oldest + ahead) % kRing];
      if (need >= 1.0f) continue;
      const float line = need + (1.0f - need) * static_cast<float>(ahead) / kLookAheadFrames;
      limit = std::min(limit, line);
    }
  }

  gain_ = std::min(limit, gain_ + (1.0f - gain_) * release_);
  // The recovery never quite reaches 1 by itself; at a millionth below, the
  // frames are the input's own again.
  if (gain_ > 1.0f - 1e-6f) gain_ = 1.0f;
  if (gain_ < 1.0f) {
    ++limited_frames_;
    lowest_gain_ = std::min(lowest_gain_, gain_);
  }
  frame[0] = frames_[2 * oldest] * gain_;
  frame[1] = frames_[2 * oldest + 1] * gain_;
}

void PeakLimiter::ProcessFrames(float* frames, std::uint32_t count) {
  std::uint32_t i = 0;
  while (i < count) {
    if (!Idle()) {
      Process(frames + 2 * i);
      ++i;
      continue;
    }
    // Idle, every needed_ entry is 1 and stays so for frames within full
    // scale; the gain stays exactly 1, so each frame given out is the
    // delayed frame itself, as Process would give it.
    std::uint32_t newest = newest_;
    for (; i < count; ++i) {
      float* frame = frames + 2 * i;
      if (std::fabs(frame[0]) > kFullScale || std::fabs(frame[1]) > kFullScale) break;
      newest = newest + 1 == kRing ? 0 : newest + 1;
      const std::uint32_t oldest = newest + 1 == kRing ? 0 : newest + 1;
      const float left = frame[0], right = frame[1];
      frame[0] = frames_[2 * oldest];
      frame[1] = frames_[2 * oldest + 1];
      frames_[2 * newest] = left;
      frames_[2 * newest + 1] = right;
    }
    newest_ = newest;
    if (i < count) {
      Process(frames + 2 * i);
      ++i;
    }
  }
}

}  // namespace prism::platform
