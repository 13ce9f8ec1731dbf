// The board's output stage on its own: the coupling high-pass, the master
// gain and the clip, or the peak limiter in its place (at work on a loud
// sum, idle on one within full scale), over blocks of 256 frames of the
// card's two sums, with none or ten held voices' outputs still to add (a
// 4-channel song on the card's fourteen voices).
//   frame: run time per stereo frame.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/gf1_output_stage.h"

namespace prism::platform {
namespace {

constexpr std::uint32_t kBlock = 256;

void BM_Gf1OutputStage(benchmark::State& state) {
  Gf1OutputStage stage;
  stage.SetFrameRate(617'400.0 / 32);
  stage.SetMasterGain(0.316f);
  stage.SetLimiter(state.range(0) != 0);
  // A two-tone sum: loud, it passes full scale now and then and keeps the
  // limiter at work; otherwise it stays within, as most songs do.
  const double level = state.range(1) != 0 ? 1.0 : 0.5;
  std::array<float, kBlock> left{}, right{};
  for (std::uint32_t i = 0; i < kBlock; ++i) {
    const double t = i / 19'293.75;
    left[i] = static_cast<float>(level * (90'000 * std::sin(2 * 3.14159265 * 220 * t) +
                                          20'000 * std::sin(2 * 3.14159265 * 1'330 * t)));
    right[i] = -left[i];
  }
  std::array<HeldOutput, 10> held{};
  for (std::size_t v = 0; v < held.size(); ++v) held[v] = {0.37f * static_cast<float>(v), -1.5f};
  const VoiceSums sums{left.data(), right.data(), held.data(), static_cast<std::uint32_t>(state.range(2))};
  std::array<std::int16_t, 2 * kBlock> out{};
  for (auto _ : state) {
    stage.Process(sums, out.data(), kBlock, true);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Gf1OutputStage)
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({1, 0, 0})
    ->Args({1, 0, 10})
    ->ArgNames({"limiter", "loud", "held"});

}  // namespace
}  // namespace prism::platform
