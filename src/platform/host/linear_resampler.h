#pragma once
// Converts the machine's sound (chunks at whatever rate the card runs) to the
// page's audio rate by linear interpolation between neighbouring frames.
// libsoxr, which the desktop hosts use, does not exist for the browser, so
// the web host converts with this. The card's rates (19,293 to 44,100 Hz)
// only ever go up to the page's 44,100 or 48,000 Hz, where interpolation
// keeps the card's whole band and adds only faint images above it. The position carries
// over from chunk to chunk, a change of rate included, so no frame is lost.

#include <cstdint>
#include <vector>

#include "platform/audio_stream.h"

namespace prism::host {

class LinearResampler {
 public:
  explicit LinearResampler(std::uint32_t output_rate_hz) : output_rate_hz_(output_rate_hz) {}

  std::uint32_t output_rate_hz() const { return output_rate_hz_; }
  // Appends the converted frames of chunk to out (interleaved stereo).
  void Convert(const platform::AudioChunk& chunk, std::vector<std::int16_t>& out);

 private:
  std::uint32_t output_rate_hz_;
  // Where the next output frame falls, in input frames (32.32 fixed point),
  // counted from previous_, the last input frame of the chunk before.
  std::uint64_t position_fx32_ = 0;
  std::int16_t previous_[2] = {0, 0};
};

}  // namespace prism::host
