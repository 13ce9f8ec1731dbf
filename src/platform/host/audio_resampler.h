#pragma once
// Converts the machine's sound, chunks of interleaved stereo 16-bit frames at
// whatever rate the sound device ran, to one fixed output rate with libsoxr.
// A change of input rate drains the filter of the old rate first, so no
// frame is lost between chunks.

#include <cstdint>
#include <vector>

#include "platform/audio_stream.h"

struct soxr;

namespace prism::host {

inline constexpr std::uint32_t kHostAudioRateHz = 44'100;

class AudioResampler {
 public:
  explicit AudioResampler(std::uint32_t output_rate_hz = kHostAudioRateHz);
  ~AudioResampler();
  AudioResampler(const AudioResampler&) = delete;
  AudioResampler& operator=(const AudioResampler&) = delete;

  std::uint32_t output_rate_hz() const { return output_rate_hz_; }
  // Appends the converted frames of chunk to out (interleaved stereo).
  void Convert(const platform::AudioChunk& chunk, std::vector<std::int16_t>& out);
  // Appends what the filter still holds, as at the end of the sound.
  void Flush(std::vector<std::int16_t>& out);

 private:
  void Drain(std::vector<std::int16_t>& out);
  // Converts in_frames frames of the two sides (both null: the filter's
  // flush) and appends them to out.
  void Run(const float* left, const float* right, std::size_t in_frames, std::vector<std::int16_t>& out);

  std::uint32_t output_rate_hz_;
  // The rate the filter is set up for; 0 before the first chunk.
  std::uint32_t input_rate_hz_ = 0;
  soxr* resampler_ = nullptr;
  // The two sides apart, in and out of the filter, kept from chunk to chunk
  // so that a render does not allocate for each.
  std::vector<float> in_left_, in_right_, out_left_, out_right_;
};

}  // namespace prism::host
