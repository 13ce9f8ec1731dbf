#include "platform/peak_limiter.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  needed_[newest_ + kRing] = needed;
  since_peak_ = needed < 1.0f ? 0 : std::min(since_peak_ + 1, kRing);

  // The ring holds the frame to give out, kLookAheadFrames before the
  // newest, and every frame after it.
  const std::uint32_t oldest = (newest_ + 1) % kRing;
  float limit = 1.0f;
  if (since_peak_ < kRing) {
    // Each frame of the window asks the gain at the frame given out to be
    // no more than a line from 1, kLookAheadFrames before that frame, down
    // to its own need. (A frame that needs 1 asks for a line of exactly 1,
    // which asks nothing.) The lowest of them, four lines at a time: the
    // same operations on each, and the lowest is the lowest in any order.
    const float* window = needed_.data() + oldest;
    std::uint32_t ahead = 0;
#if defined(__SSE2__)
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 steps = _mm_set1_ps(static_cast<float>(kLookAheadFrames));
    __m128 aheads = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
    __m128 lowest = one;
    for (; ahead + 4 <= kRing; ahead += 4) {
      const __m128 need = _mm_loadu_ps(window + ahead);
      const __m128 line = _mm_add_ps(need, _mm_div_ps(_mm_mul_ps(_mm_sub_ps(one, need), aheads), steps));
      lowest = _mm_min_ps(lowest, line);
      aheads = _mm_add_ps(aheads, _mm_set1_ps(4.0f));
    }
    lowest = _mm_min_ps(lowest, _mm_movehl_ps(lowest, lowest));
    lowest = _mm_min_ss(lowest, _mm_shuffle_ps(lowest, lowest, 1));
    limit = _mm_cvtss_f32(lowest);
#endif
    for (; ahead <= kLookAheadFrames; ++ahead) {
      const float need = window[ahead];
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

std::uint32_t PeakLimiter::FramesWithinFullScale(const float* frames, std::uint32_t count) {
  // The whole block first, four sides at a time with no early exit: a block
  // that passes full scale is rare. A NaN compares false, as in Process.
  bool over = false;
  std::uint32_t i = 0;
#if defined(__SSE2__)
  const __m128 magnitude_mask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  const __m128 full_scale = _mm_set1_ps(kFullScale);
  __m128 any = _mm_setzero_ps();
  for (; i + 4 <= 2 * count; i += 4) {
    any = _mm_or_ps(any, _mm_cmpgt_ps(_mm_and_ps(_mm_loadu_ps(frames + i), magnitude_mask), full_scale));
  }
  over = _mm_movemask_ps(any) != 0;
#endif
  for (; i < 2 * count; ++i) over |= std::fabs(frames[i]) > kFullScale;
  if (!over) return count;
  std::uint32_t within = 0;
  while (!(std::fabs(frames[2 * within]) > kFullScale) && !(std::fabs(frames[2 * within + 1]) > kFullScale)) ++within;
  return within;
}

void PeakLimiter::CopyWaitingFrames(float* to) const {
  // They sit in the ring from two after the newest on.
  const std::uint32_t first = (newest_ + 2) % kRing;
  const std::uint32_t to_end = std::min(kLookAheadFrames, kRing - first);
  std::copy_n(frames_.begin() + 2 * first, 2 * to_end, to);
  std::copy_n(frames_.begin(), 2 * (kLookAheadFrames - to_end), to + 2 * to_end);
}

void PeakLimiter::ReplaceWaitingFrames(const float* from) {
  // With the newest in the last slot, the waiting frames fill slots 1 to
  // kLookAheadFrames in order; slot 0 is the next one written.
  newest_ = kRing - 1;
  std::copy_n(from, 2 * kLookAheadFrames, frames_.begin() + 2);
}

void PeakLimiter::DelayBlock(float* frames, std::uint32_t count) {
  // The waiting frames, then the block, in one line: the first count of it
  // go out, the last kLookAheadFrames wait.
  std::array<float, 2 * (kLookAheadFrames + kMaxBlockFrames)> line;
  CopyWaitingFrames(line.data());
  std::copy_n(frames, 2 * count, line.begin() + 2 * kLookAheadFrames);
  std::copy_n(line.begin(), 2 * count, frames);
  ReplaceWaitingFrames(line.data() + 2 * count);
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
    const std::uint32_t block = std::min(kMaxBlockFrames, count - i);
    const std::uint32_t within = FramesWithinFullScale(frames + 2 * i, block);
    if (within > 0) DelayBlock(frames + 2 * i, within);
    i += within;
    if (within < block) {
      Process(frames + 2 * i);
      ++i;
    }
  }
}

}  // namespace prism::platform
