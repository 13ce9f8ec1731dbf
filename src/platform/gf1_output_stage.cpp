#include "platform/gf1_output_stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace prism::platform {

void Gf1OutputStage::SetFrameRate(double rate_hz) {
  if (rate_hz == rate_hz_) return;
  rate_hz_ = rate_hz;
  pole_ = 1.0 / (1.0 + 2.0 * std::numbers::pi * kCouplingCornerHz / rate_hz);
  limiter_.SetFrameRate(rate_hz);
}

void Gf1OutputStage::Process(const float* mix, std::int16_t* out, std::uint32_t frames, bool line_out) {
  for (std::uint32_t i = 0; i < frames; ++i) {
    float frame[2];
    for (int side = 0; side < 2; ++side) {
      const double in = mix[2 * i + side];
      double coupled = in;
      if (coupling_on_) {
        coupled = pole_ * (last_out_[side] + in - last_in_[side]);
        last_in_[side] = in;
        last_out_[side] = coupled;
      }
      frame[side] = static_cast<float>(coupled) * master_gain_;
      peak_ = std::max(peak_, std::fabs(frame[side]));
    }
    if (limiter_on_) limiter_.Process(frame);
    for (int side = 0; side < 2; ++side) {
      // One clip for the whole card; with the limiter on nothing reaches it.
      const float clipped = std::clamp(frame[side], -32768.0f, 32767.0f);
      out[2 * i + side] = line_out ? static_cast<std::int16_t>(std::lrint(clipped)) : std::int16_t{0};
    }
  }
}

}  // namespace prism::platform
