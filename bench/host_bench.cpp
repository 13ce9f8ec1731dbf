// The hosts' per-frame work: blending a scanned frame into the recorder's
// 1280 x 960 picture and into a large window, and converting a refresh's
// worth of the card's sound.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/host/audio_resampler.h"
#include "platform/host/line_blender.h"
#include "platform/scan_frame.h"

namespace {

using prism::platform::ScanFrame;

std::unique_ptr<ScanFrame> BusyFrame() {
  auto frame = std::make_unique<ScanFrame>();
  frame->graphics = true;
  for (std::size_t i = 0; i < frame->dac.size(); ++i) frame->dac[i] = static_cast<std::uint8_t>(i % 64);
  for (std::size_t i = 0; i < frame->indexed.size(); ++i) frame->indexed[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  return frame;
}

void BM_BlendFrame(benchmark::State& state) {
  const auto frame = BusyFrame();
  prism::host::LineBlender blender(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
  std::vector<std::uint8_t> rgb(blender.PictureBytes());
  for (auto _ : state) {
    blender.Blend(*frame, rgb.data(), static_cast<std::size_t>(blender.width()) * 3);
    benchmark::DoNotOptimize(rgb.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlendFrame)->Args({1280, 960, 0})->Args({1280, 960, 1})->Args({1920, 1440, 0})->Args({640, 480, 0});

// Noise of frame_count frames at rate_hz, its samples scaled down by
// divisor.
prism::platform::AudioChunk Noise(std::uint32_t rate_hz, std::size_t frame_count, int divisor) {
  prism::platform::AudioChunk chunk{rate_hz, std::vector<std::int16_t>(2 * frame_count)};
  for (std::size_t i = 0; i < chunk.frames.size(); ++i) {
    chunk.frames[i] = static_cast<std::int16_t>(static_cast<std::int16_t>((i * 2654435761u) >> 16) / divisor);
  }
  return chunk;
}

// The same chunk converted once an iteration, by one resampler throughout.
void ConvertEachIteration(benchmark::State& state, const prism::platform::AudioChunk& chunk) {
  prism::host::AudioResampler resampler;
  std::vector<std::int16_t> out;
  for (auto _ : state) {
    out.clear();
    resampler.Convert(chunk, out);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_ConvertRefreshOfSound(benchmark::State& state) {
  // 1/70 s of the card at 32 voices (19,293 Hz) to 44,100 Hz, at full
  // scale.
  ConvertEachIteration(state, Noise(19'293, 276, 1));
}
BENCHMARK(BM_ConvertRefreshOfSound);

void BM_ConvertSecondOfSound(benchmark::State& state) {
  // A render's long piece: a second of the card at the rate of its voices
  // (32: 19,293 Hz, 22: 28,064 Hz) to 44,100 Hz, as prismplay converts it,
  // at a quarter of full scale, which seldom clips, as music.
  const auto rate = static_cast<std::uint32_t>(state.range(0));
  ConvertEachIteration(state, Noise(rate, rate, 4));
  state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConvertSecondOfSound)->Arg(19'293)->Arg(28'064);

}  // namespace
