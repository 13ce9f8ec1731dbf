#include "platform/host/audio_resampler.h"

#include <soxr.h>

#include <cstdio>

namespace prism::host {

AudioResampler::AudioResampler(std::uint32_t output_rate_hz) : output_rate_hz_(output_rate_hz) {}

AudioResampler::~AudioResampler() {
  if (resampler_ != nullptr) soxr_delete(resampler_);
}

void AudioResampler::Convert(const platform::AudioChunk& chunk, std::vector<std::int16_t>& out) {
  const std::size_t frames = chunk.frames.size() / 2;
  if (chunk.rate_hz == 0 || frames == 0) return;
  if (chunk.rate_hz != input_rate_hz_) {
    Drain(out);
    input_rate_hz_ = chunk.rate_hz;
    if (input_rate_hz_ != output_rate_hz_) {
      // No dither: the same sound always gives the same frames.
      const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
      soxr_io_spec_t undithered = io;
      undithered.flags |= SOXR_NO_DITHER;
      // High quality (20-bit): the 16-bit setting measured no cheaper in live
      // play (the filter is a small part of the audio thread's time), and
      // renders keep their frames.
      const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
      soxr_error_t error = nullptr;
      resampler_ = soxr_create(input_rate_hz_, output_rate_hz_, 2, &error, &undithered, &quality, nullptr);
      if (error != nullptr) {
        std::fprintf(stderr, "prism: cannot convert sound from %u Hz: %s\n", input_rate_hz_, soxr_strerror(error));
        resampler_ = nullptr;
      }
    }
  }
  if (input_rate_hz_ == output_rate_hz_) {
    out.insert(out.end(), chunk.frames.begin(), chunk.frames.begin() + static_cast<std::ptrdiff_t>(frames * 2));
    return;
  }
  // A rate the filter could not be made for is dropped (the host pads the
  // gap with silence).
  if (resampler_ == nullptr) return;
  Run(chunk.frames.data(), frames, out);
}

void AudioResampler::Flush(std::vector<std::int16_t>& out) {
  Drain(out);
  input_rate_hz_ = 0;
}

void AudioResampler::Drain(std::vector<std::int16_t>& out) {
  if (resampler_ == nullptr) return;
  Run(nullptr, 0, out);
  soxr_delete(resampler_);
  resampler_ = nullptr;
}

void AudioResampler::Run(const std::int16_t* in, std::size_t in_frames, std::vector<std::int16_t>& out) {
  // Output room for the rate ratio plus the filter's own delay; the loop
  // goes on until the input is used and the filter has nothing more to give.
  std::size_t room = in_frames * output_rate_hz_ / input_rate_hz_ + 1024;
  std::size_t used = 0;
  for (;;) {
    const std::size_t start = out.size() / 2;
    out.resize((start + room) * 2);
    std::size_t in_done = 0, out_done = 0;
    const soxr_error_t error = soxr_process(resampler_, in == nullptr ? nullptr : in + used * 2, in_frames - used,
                                            &in_done, out.data() + start * 2, room, &out_done);
    out.resize((start + out_done) * 2);
    used += in_done;
    if (error != nullptr) {
      std::fprintf(stderr, "prism: sound conversion failed: %s\n", soxr_strerror(error));
      return;
    }
    // Done when the input is used up and the output was not filled to the
    // brim (a full buffer may mean more is waiting).
    if (used >= in_frames && out_done < room) return;
    room = 4096;
  }
}

}  // namespace prism::host
