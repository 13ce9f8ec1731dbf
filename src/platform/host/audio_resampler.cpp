#include "platform/host/audio_resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace prism::host {

namespace {

// The filter works on each side apart, in floats at the samples' own scale,
// whether it is handed 16-bit frames or floats: from 16-bit to 16-bit its
// scale is 1, as from float to float. So the sides go in and come out as
// floats, and the conversions, which libsoxr does a sample at a time (its
// output through the x87 unit), run here four frames at a time.

void SplitSides(const std::int16_t* frames, std::size_t count, float* left, float* right) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= count; i += 4) {
    const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + 2 * i));
    // Each 16-bit sample into the high half of a 32-bit lane, then shifted
    // down with its sign.
    const __m128 first_two = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(pairs, pairs), 16));
    const __m128 last_two = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(pairs, pairs), 16));
    _mm_storeu_ps(left + i, _mm_shuffle_ps(first_two, last_two, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_ps(right + i, _mm_shuffle_ps(first_two, last_two, _MM_SHUFFLE(3, 1, 3, 1)));
  }
#endif
  for (; i < count; ++i) {
    left[i] = frames[2 * i];
    right[i] = frames[2 * i + 1];
  }
}

// libsoxr's own 16-bit output: rounded to nearest (even on a tie), and what
// lies beyond full scale clipped to it.
inline std::int16_t ClipAndRound(float sample) {
  return static_cast<std::int16_t>(std::lrint(std::clamp(sample, -32768.0f, 32767.0f)));
}

void JoinSides(const float* left, const float* right, std::size_t count, std::int16_t* frames) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // max(low, x) and min(high, x) keep a NaN, whose conversion, 80000000h,
  // packs to -32768 as libsoxr's clip of it; rounding by the MXCSR mode, as
  // lrint.
  const __m128 low = _mm_set1_ps(-32768.0f);
  const __m128 high = _mm_set1_ps(32767.0f);
  for (; i + 4 <= count; i += 4) {
    const __m128i l = _mm_cvtps_epi32(_mm_min_ps(high, _mm_max_ps(low, _mm_loadu_ps(left + i))));
    const __m128i r = _mm_cvtps_epi32(_mm_min_ps(high, _mm_max_ps(low, _mm_loadu_ps(right + i))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(frames + 2 * i),
                     _mm_packs_epi32(_mm_unpacklo_epi32(l, r), _mm_unpackhi_epi32(l, r)));
  }
#endif
  for (; i < count; ++i) {
    frames[2 * i] = ClipAndRound(left[i]);
    frames[2 * i + 1] = ClipAndRound(right[i]);
  }
}

}  // namespace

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
      // The rounding to 16 bits is JoinSides's, without dither: the same
      // sound always gives the same frames.
      const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
      // High quality (20-bit): the 16-bit setting measured no cheaper in live
      // play (the filter is a small part of the audio thread's time), and
      // renders keep their frames.
      const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
      soxr_error_t error = nullptr;
      resampler_ = soxr_create(input_rate_hz_, output_rate_hz_, 2, &error, &io, &quality, nullptr);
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
  if (in_left_.size() < frames) {
    in_left_.resize(frames);
    in_right_.resize(frames);
  }
  SplitSides(chunk.frames.data(), frames, in_left_.data(), in_right_.data());
  Run(in_left_.data(), in_right_.data(), frames, out);
}

void AudioResampler::Flush(std::vector<std::int16_t>& out) {
  Drain(out);
  input_rate_hz_ = 0;
}

void AudioResampler::Drain(std::vector<std::int16_t>& out) {
  if (resampler_ == nullptr) return;
  Run(nullptr, nullptr, 0, out);
  soxr_delete(resampler_);
  resampler_ = nullptr;
}

void AudioResampler::Run(const float* left, const float* right, std::size_t in_frames,
                         std::vector<std::int16_t>& out) {
  // Output room for the rate ratio plus the filter's own delay; the loop
  // goes on until the input is used and the filter has nothing more to give.
  std::size_t room = in_frames * output_rate_hz_ / input_rate_hz_ + 1024;
  std::size_t used = 0;
  for (;;) {
    if (out_left_.size() < room) {
      out_left_.resize(room);
      out_right_.resize(room);
    }
    const float* const in_sides[2] = {left == nullptr ? nullptr : left + used,
                                      right == nullptr ? nullptr : right + used};
    float* out_sides[2] = {out_left_.data(), out_right_.data()};
    std::size_t in_done = 0, out_done = 0;
    const soxr_error_t error = soxr_process(resampler_, left == nullptr ? nullptr : in_sides, in_frames - used,
                                            &in_done, out_sides, room, &out_done);
    const std::size_t start = out.size() / 2;
    out.resize((start + out_done) * 2);
    JoinSides(out_left_.data(), out_right_.data(), out_done, out.data() + start * 2);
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
