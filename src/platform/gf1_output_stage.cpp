#include "platform/gf1_output_stage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gf1_ports.h"

namespace prism::platform {

void Gf1OutputStage::SetFrameRate(double rate_hz) {
  if (rate_hz == rate_hz_) return;
  rate_hz_ = rate_hz;
  pole_ = 1.0 / (1.0 + 2.0 * std::numbers::pi * kCouplingCornerHz / rate_hz);
  limiter_.SetFrameRate(rate_hz);
}

namespace {

// lrint of a clipped sample: the same rounding by the MXCSR mode, without
// the library call per sample.
inline std::int16_t RoundToSample(float clipped) {
#if defined(__SSE2__)
  return static_cast<std::int16_t>(_mm_cvtss_si32(_mm_set_ss(clipped)));
#else
  return static_cast<std::int16_t>(std::lrint(clipped));
#endif
}

// The clip and rounding of count samples. Four at a time: max(lo, x) and
// min(hi, x) pass a NaN through as std::clamp does, the conversion rounds by
// the MXCSR mode as lrint, and keeping the low 16 bits of each result gives
// what the cast of one sample gives (a NaN's 80000000h to 0).
void ClipToSamples(const float* in, std::int16_t* out, std::uint32_t count) {
  std::uint32_t i = 0;
#if defined(__SSE2__)
  const __m128 low = _mm_set1_ps(-32768.0f);
  const __m128 high = _mm_set1_ps(32767.0f);
  for (; i + 8 <= count; i += 8) {
    const __m128i a = _mm_cvtps_epi32(_mm_min_ps(high, _mm_max_ps(low, _mm_loadu_ps(in + i))));
    const __m128i b = _mm_cvtps_epi32(_mm_min_ps(high, _mm_max_ps(low, _mm_loadu_ps(in + i + 4))));
    // Sign-extended low halves, so the saturating pack changes nothing.
    const __m128i a16 = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
    const __m128i b16 = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a16, b16));
  }
#endif
  for (; i < count; ++i) out[i] = RoundToSample(std::clamp(in[i], -32768.0f, 32767.0f));
}

// The frames as the DAC takes them: interleaved left/right sums.
struct InterleavedFrames {
  const float* mix;
  void Sides(std::size_t i, float& left, float& right) const {
    left = mix[2 * i];
    right = mix[2 * i + 1];
  }
#if defined(__SSE2__)
  // Left and right in the low two lanes.
  __m128 Pair(std::size_t i) const { return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(mix + 2 * i))); }
  // Four frames from i, two to a register.
  void Group(std::size_t i, __m128& first_two, __m128& last_two) const {
    first_two = _mm_loadu_ps(mix + 2 * i);
    last_two = _mm_loadu_ps(mix + 2 * i + 4);
  }
#endif
};

// The voices' sums apart, each frame given the held voices' outputs in
// their order: the additions of a pass per voice, frame by frame.
struct HeldAddedFrames {
  explicit HeldAddedFrames(const VoiceSums& voice_sums) : sums(voice_sums) {
#if defined(__SSE2__)
    for (std::uint32_t v = 0; v < sums.held_count; ++v) {
      left_held[v] = _mm_set1_ps(sums.held[v].left);
      right_held[v] = _mm_set1_ps(sums.held[v].right);
    }
#endif
  }
  const VoiceSums& sums;
  void Sides(std::size_t i, float& left, float& right) const {
    left = sums.left[i];
    right = sums.right[i];
    for (std::uint32_t v = 0; v < sums.held_count; ++v) {
      left += sums.held[v].left;
      right += sums.held[v].right;
    }
  }
#if defined(__SSE2__)
  __m128 Pair(std::size_t i) const {
    __m128 pair = _mm_unpacklo_ps(_mm_load_ss(sums.left + i), _mm_load_ss(sums.right + i));
    // A held output is its left and right side by side, as a frame is.
    for (std::uint32_t v = 0; v < sums.held_count; ++v) {
      pair = _mm_add_ps(pair, _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(&sums.held[v]))));
    }
    return pair;
  }
  // Four frames from i, two to a register: each side's four sums take the
  // held outputs together, lane by lane the additions of Pair.
  void Group(std::size_t i, __m128& first_two, __m128& last_two) const {
    __m128 left = _mm_loadu_ps(sums.left + i);
    __m128 right = _mm_loadu_ps(sums.right + i);
    for (std::uint32_t v = 0; v < sums.held_count; ++v) {
      left = _mm_add_ps(left, left_held[v]);
      right = _mm_add_ps(right, right_held[v]);
    }
    first_two = _mm_unpacklo_ps(left, right);
    last_two = _mm_unpackhi_ps(left, right);
  }
  __m128 left_held[kGf1Voices];
  __m128 right_held[kGf1Voices];
#endif
};
static_assert(sizeof(HeldOutput) == 2 * sizeof(float), "a held output loads as one frame");

#if defined(__SSE2__)
// Each frame of count from first to step, in order, as a register with the
// frame's left and right in its low lanes. The frames are fetched four at a
// time, a group ahead of the one stepped through, so that the group's
// fetching (the held voices' additions) runs beside the steps, which wait
// on the coupling filter's chain from frame to frame.
template <typename Frames, typename Step>
inline void ForEachPair(const Frames& source, std::uint32_t first, std::uint32_t count, Step&& step) {
  std::uint32_t i = 0;
  if (count >= 4) {
    __m128 next_first, next_last;
    source.Group(first, next_first, next_last);
    for (; i + 4 <= count; i += 4) {
      const __m128 first_two = next_first;
      const __m128 last_two = next_last;
      if (i + 8 <= count) source.Group(first + i + 4, next_first, next_last);
      step(first_two);
      step(_mm_movehl_ps(first_two, first_two));
      step(last_two);
      step(_mm_movehl_ps(last_two, last_two));
    }
  }
  for (; i < count; ++i) step(source.Pair(first + i));
}

// One frame's two sides through the coupling filter (when it is on) and the
// master gain, both in one register: the scalar form's operations in its
// order, so its bits.
inline __m128 CoupleFrame(__m128 pair, bool coupling_on, __m128d pole, __m128 gain, __m128d& last_in,
                          __m128d& last_out) {
  const __m128d in = _mm_cvtps_pd(pair);
  __m128d coupled = in;
  if (coupling_on) {
    coupled = _mm_mul_pd(pole, _mm_sub_pd(_mm_add_pd(last_out, in), last_in));
    last_in = in;
    last_out = coupled;
  }
  return _mm_mul_ps(_mm_cvtpd_ps(coupled), gain);
}
#endif

}  // namespace

void Gf1OutputStage::Process(const float* mix, std::int16_t* out, std::uint32_t frames, bool line_out) {
  ProcessFrom(InterleavedFrames{mix}, out, frames, line_out);
}

void Gf1OutputStage::Process(const VoiceSums& sums, std::int16_t* out, std::uint32_t frames, bool line_out) {
  ProcessFrom(HeldAddedFrames{sums}, out, frames, line_out);
}

template <typename Frames>
void Gf1OutputStage::ProcessFrom(const Frames& source, std::int16_t* out, std::uint32_t frames, bool line_out) {
  // In blocks, each in three passes (coupling and gain, limiter, clip):
  // the limiter's delay line then runs over a block at a time, and the
  // filter's state stays in registers. An idle limiter's block goes in one
  // pass, whose clip fills the time the filter's chain leaves over.
  constexpr std::uint32_t kBlockFrames = 256;
  constexpr std::uint32_t kWaiting = PeakLimiter::kLookAheadFrames;
  float staging[2 * (kWaiting + kBlockFrames)];
  float* const block = staging + 2 * kWaiting;
  for (std::uint32_t first = 0; first < frames; first += kBlockFrames) {
    const std::uint32_t count = std::min(kBlockFrames, frames - first);
    std::int16_t* samples = out + 2 * std::size_t{first};
    if (limiter_on_ && line_out && limiter_.Idle()) {
      limiter_.CopyWaitingFrames(staging);
      const float loudest = CoupleGainAndClipDelayed(source, first, staging, samples, count);
      // A NaN is within, as the limiter takes it.
      if (!(loudest > PeakLimiter::kFullScale)) {
        limiter_.ReplaceWaitingFrames(staging + 2 * count);
        continue;
      }
      // A frame passes full scale: the limiter's own way for the block, from
      // the frames just made.
      limiter_.ProcessFrames(block, count);
      ClipToSamples(block, samples, 2 * count);
      continue;
    }
    CoupleAndGain(source, first, block, count);
    if (limiter_on_) limiter_.ProcessFrames(block, count);
    if (!line_out) {
      std::fill(samples, samples + 2 * count, std::int16_t{0});
      continue;
    }
    // One clip for the whole card; with the limiter on nothing reaches it.
    ClipToSamples(block, samples, 2 * count);
  }
}

template <typename Frames>
float Gf1OutputStage::CoupleGainAndClipDelayed(const Frames& source, std::uint32_t first, float* staging,
                                               std::int16_t* out, std::uint32_t count) {
  constexpr std::uint32_t kWaiting = PeakLimiter::kLookAheadFrames;
#if defined(__SSE2__)
  // CoupleAndGain's operations frame by frame, with the clip of the frame
  // kWaiting earlier (ClipToSamples' operations on two lanes) beside them.
  __m128d last_in = _mm_loadu_pd(last_in_);
  __m128d last_out = _mm_loadu_pd(last_out_);
  const __m128d pole = _mm_set1_pd(pole_);
  const __m128 gain = _mm_set1_ps(master_gain_);
  const __m128 magnitude_mask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  const __m128 low = _mm_set1_ps(-32768.0f);
  const __m128 high = _mm_set1_ps(32767.0f);
  __m128 peak = _mm_set1_ps(peak_);
  __m128 loudest = _mm_setzero_ps();
  std::uint32_t i = 0;
  ForEachPair(source, first, count, [&](__m128 in) {
    const __m128 frame = CoupleFrame(in, coupling_on_, pole, gain, last_in, last_out);
    const __m128 magnitude = _mm_and_ps(frame, magnitude_mask);
    peak = _mm_max_ps(magnitude, peak);
    loudest = _mm_max_ps(magnitude, loudest);
    _mm_store_sd(reinterpret_cast<double*>(staging + 2 * (kWaiting + i)), _mm_castps_pd(frame));

    const __m128 given = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(staging + 2 * i)));
    const __m128i rounded = _mm_cvtps_epi32(_mm_min_ps(high, _mm_max_ps(low, given)));
    const __m128i sample = _mm_srai_epi32(_mm_slli_epi32(rounded, 16), 16);
    const auto pair = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packs_epi32(sample, sample)));
    std::memcpy(out + 2 * i, &pair, sizeof pair);
    ++i;
  });
  _mm_storeu_pd(last_in_, last_in);
  _mm_storeu_pd(last_out_, last_out);
  float sides[4];
  _mm_storeu_ps(sides, peak);
  peak_ = std::max(std::max(peak_, sides[0]), sides[1]);
  _mm_storeu_ps(sides, loudest);
  return std::max(sides[0], sides[1]);
#else
  const float before = peak_;
  peak_ = 0.0f;
  CoupleAndGain(source, first, staging + 2 * kWaiting, count);
  const float loudest = peak_;
  peak_ = std::max(before, loudest);
  ClipToSamples(staging, out, 2 * count);
  return loudest;
#endif
}

template <typename Frames>
void Gf1OutputStage::CoupleAndGain(const Frames& source, std::uint32_t first, float* frames, std::uint32_t count) {
  const float master_gain = master_gain_;
#if defined(__SSE2__)
  __m128d last_in = _mm_loadu_pd(last_in_);
  __m128d last_out = _mm_loadu_pd(last_out_);
  const __m128d pole = _mm_set1_pd(pole_);
  const __m128 gain = _mm_set1_ps(master_gain);
  const __m128 magnitude_mask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  __m128 peak = _mm_set1_ps(peak_);
  std::uint32_t i = 0;
  ForEachPair(source, first, count, [&](__m128 in) {
    const __m128 frame = CoupleFrame(in, coupling_on_, pole, gain, last_in, last_out);
    // max(x, peak) gives peak where either is NaN, as std::max(peak, x).
    peak = _mm_max_ps(_mm_and_ps(frame, magnitude_mask), peak);
    _mm_store_sd(reinterpret_cast<double*>(frames + 2 * i), _mm_castps_pd(frame));
    ++i;
  });
  _mm_storeu_pd(last_in_, last_in);
  _mm_storeu_pd(last_out_, last_out);
  // The two sides' peaks, in the order the scalar form took them.
  float sides[4];
  _mm_storeu_ps(sides, peak);
  peak_ = std::max(std::max(peak_, sides[0]), sides[1]);
#else
  double last_in[2] = {last_in_[0], last_in_[1]};
  double last_out[2] = {last_out_[0], last_out_[1]};
  float peak = peak_;
  for (std::uint32_t i = 0; i < count; ++i) {
    float sides[2];
    source.Sides(first + i, sides[0], sides[1]);
    for (int side = 0; side < 2; ++side) {
      const double in = sides[side];
      double coupled = in;
      if (coupling_on_) {
        coupled = pole_ * (last_out[side] + in - last_in[side]);
        last_in[side] = in;
        last_out[side] = coupled;
      }
      frames[2 * i + side] = static_cast<float>(coupled) * master_gain;
      peak = std::max(peak, std::fabs(frames[2 * i + side]));
    }
  }
  for (int side = 0; side < 2; ++side) {
    last_in_[side] = last_in[side];
    last_out_[side] = last_out[side];
  }
  peak_ = peak;
#endif
}

}  // namespace prism::platform
