#include "platform/gf1_output_stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

}  // namespace

void Gf1OutputStage::Process(const float* mix, std::int16_t* out, std::uint32_t frames, bool line_out) {
  // In blocks, each in three passes (coupling and gain, limiter, clip):
  // the limiter's delay line then runs over a block at a time, and the
  // filter's state stays in registers.
  constexpr std::uint32_t kBlockFrames = 256;
  float block[2 * kBlockFrames];
  for (std::uint32_t first = 0; first < frames; first += kBlockFrames) {
    const std::uint32_t count = std::min(kBlockFrames, frames - first);
    CoupleAndGain(mix + 2 * std::size_t{first}, block, count);
    if (limiter_on_) limiter_.ProcessFrames(block, count);
    std::int16_t* samples = out + 2 * std::size_t{first};
    if (!line_out) {
      std::fill(samples, samples + 2 * count, std::int16_t{0});
      continue;
    }
    // One clip for the whole card; with the limiter on nothing reaches it.
    ClipToSamples(block, samples, 2 * count);
  }
}

void Gf1OutputStage::CoupleAndGain(const float* mix, float* frames, std::uint32_t count) {
  const float master_gain = master_gain_;
#if defined(__SSE2__)
  // Both sides in one register, the same operations in the same order as
  // the scalar form, so the same bits.
  __m128d last_in = _mm_loadu_pd(last_in_);
  __m128d last_out = _mm_loadu_pd(last_out_);
  const __m128d pole = _mm_set1_pd(pole_);
  const __m128 gain = _mm_set1_ps(master_gain);
  const __m128 magnitude_mask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  __m128 peak = _mm_set1_ps(peak_);
  for (std::uint32_t i = 0; i < count; ++i) {
    const __m128d in = _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(mix + 2 * i))));
    __m128d coupled = in;
    if (coupling_on_) {
      coupled = _mm_mul_pd(pole, _mm_sub_pd(_mm_add_pd(last_out, in), last_in));
      last_in = in;
      last_out = coupled;
    }
    const __m128 frame = _mm_mul_ps(_mm_cvtpd_ps(coupled), gain);
    // max(x, peak) gives peak where either is NaN, as std::max(peak, x).
    peak = _mm_max_ps(_mm_and_ps(frame, magnitude_mask), peak);
    _mm_store_sd(reinterpret_cast<double*>(frames + 2 * i), _mm_castps_pd(frame));
  }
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
    for (int side = 0; side < 2; ++side) {
      const double in = mix[2 * i + side];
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
