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

}  // namespace

void Gf1OutputStage::Process(const float* mix, std::int16_t* out, std::uint32_t frames, bool line_out) {
  // The filter state in locals: the compiler cannot keep members in
  // registers across the stores to out.
  double last_in[2] = {last_in_[0], last_in_[1]};
  double last_out[2] = {last_out_[0], last_out_[1]};
  const double pole = pole_;
  const float master_gain = master_gain_;
  const bool coupling_on = coupling_on_;
  const bool limiter_on = limiter_on_;
  float peak = peak_;
  for (std::uint32_t i = 0; i < frames; ++i) {
    float frame[2];
    for (int side = 0; side < 2; ++side) {
      const double in = mix[2 * i + side];
      double coupled = in;
      if (coupling_on) {
        coupled = pole * (last_out[side] + in - last_in[side]);
        last_in[side] = in;
        last_out[side] = coupled;
      }
      frame[side] = static_cast<float>(coupled) * master_gain;
      peak = std::max(peak, std::fabs(frame[side]));
    }
    if (limiter_on) limiter_.Process(frame);
    for (int side = 0; side < 2; ++side) {
      // One clip for the whole card; with the limiter on nothing reaches it.
      const float clipped = std::clamp(frame[side], -32768.0f, 32767.0f);
      out[2 * i + side] = line_out ? RoundToSample(clipped) : std::int16_t{0};
    }
  }
  last_in_[0] = last_in[0];
  last_in_[1] = last_in[1];
  last_out_[0] = last_out[0];
  last_out_[1] = last_out[1];
  peak_ = peak;
}

}  // namespace prism::platform
