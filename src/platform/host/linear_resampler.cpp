#include "platform/host/linear_resampler.h"

namespace prism::host {

void LinearResampler::Convert(const platform::AudioChunk& chunk, std::vector<std::int16_t>& out) {
  const std::size_t frames = chunk.frames.size() / 2;
  if (frames == 0 || chunk.rate_hz == 0 || output_rate_hz_ == 0) return;
  const std::uint64_t step_fx32 = (std::uint64_t{chunk.rate_hz} << 32) / output_rate_hz_;
  const std::uint64_t end_fx32 = std::uint64_t{frames} << 32;
  // Frame 0 is previous_, frame k is the chunk's frame k - 1: an output at
  // position p mixes frames floor(p) and floor(p) + 1.
  const auto frame_at = [&](std::size_t k, int c) {
    return k == 0 ? previous_[c] : chunk.frames[(k - 1) * 2 + static_cast<std::size_t>(c)];
  };
  while (position_fx32_ < end_fx32) {
    const auto k = static_cast<std::size_t>(position_fx32_ >> 32);
    const auto fraction = static_cast<std::int64_t>(position_fx32_ & 0xFFFFFFFFu);
    for (int c = 0; c < 2; ++c) {
      const std::int64_t a = frame_at(k, c);
      const std::int64_t b = frame_at(k + 1, c);
      // The product fits: 17 bits of difference times 32 of fraction.
      out.push_back(static_cast<std::int16_t>(a + (((b - a) * fraction) >> 32)));
    }
    position_fx32_ += step_fx32;
  }
  position_fx32_ -= end_fx32;
  previous_[0] = chunk.frames[(frames - 1) * 2];
  previous_[1] = chunk.frames[(frames - 1) * 2 + 1];
}

}  // namespace prism::host
