// The board's output stage on its own: the coupling high-pass, the master
// gain and the clip, or the peak limiter in its place, over blocks of 256
// frames as the card hands them over.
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
  // A loud two-tone sum that passes full scale now and then.
  std::array<float, 2 * kBlock> mix{};
  for (std::uint32_t i = 0; i < kBlock; ++i) {
    const double t = i / 19'293.75;
    mix[2 * i] = static_cast<float>(90'000 * std::sin(2 * 3.14159265 * 220 * t) + 20'000 * std::sin(2 * 3.14159265 * 1'330 * t));
    mix[2 * i + 1] = -mix[2 * i];
  }
  std::array<std::int16_t, 2 * kBlock> out{};
  for (auto _ : state) {
    stage.Process(mix.data(), out.data(), kBlock, true);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Gf1OutputStage)->Arg(0)->Arg(1)->ArgName("limiter");

}  // namespace
}  // namespace prism::platform
