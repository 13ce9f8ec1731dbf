// One frame of each phase of the tunnel scene, as its loops draw, present
// and flip it: the plasma tunnel fading in, the wave tunnel, the fade-out.

#include <benchmark/benchmark.h>

#include <memory>

#include "display/palette.h"
#include "polar_scene_bench_support.h"
#include "precalc/table_directory.h"
#include "runtime/builtin_data.h"
#include "scenes/palette_fades.h"
#include "scenes/scene_clock.h"
#include "scenes/scene_tables.h"
#include "scenes/tunnel_scene.h"
#include "scenes/wave_tables.h"
#include "scenes/wave_texture.h"

namespace prism::scenes {
namespace {

constexpr int kRepetitions = 9;

// Loads no palette: the fade-in sets its own pair, and WaveTunnel, which builds on these buffers,
// loads another.
std::unique_ptr<TunnelBuffers> PlasmaTunnel() {
  bench::PreparePolarScenes();
  auto buffers = std::make_unique<TunnelBuffers>();
  FetchPolarRows(precalc::kAngleTable, buffers->angle);
  FetchPolarRows(precalc::kTunnelDepthTable, buffers->depth);
  FetchSquareTable(precalc::kPlasmaTexture, buffers->texture);
  return buffers;
}

// Keeps the angle rows of the plasma tunnel and replaces its depth rows and texture, so both steps
// must follow PlasmaTunnel or its fetches would undo them.
std::unique_ptr<TunnelBuffers> WaveTunnel() {
  auto buffers = PlasmaTunnel();
  FetchPolarRows(precalc::kNearTunnelDepthTable, buffers->depth);
  ComputeWaveTables();
  BuildWaveTexture(buffers->texture, 62);
  LoadWorkPalette(runtime::BuiltinPaletteOffset::kWave);
  return buffers;
}

void BM_Tunnel_Phase1_FadeIn(benchmark::State& state) {
  auto buffers = PlasmaTunnel();
  LoadSecondPalette(runtime::BuiltinPaletteOffset::kPlasma);
  // The fade starts from black, with its target in the second palette. Both are set before the
  // loop and not between passes, so each frame takes the palette as the one before left it, while
  // a new repetition starts from black again.
  display::WorkPalette.fill(0);
  SceneClock = 0;
  for (auto _ : state) FadeInTunnelFrame(*buffers);
}

void BM_Tunnel_Phase2_WaveTunnel(benchmark::State& state) {
  auto buffers = WaveTunnel();
  SceneClock = 0;
  for (auto _ : state) WaveTunnelFrame(*buffers);
}

// Same set-up as the wave tunnel phase. WaveTunnel loads the work palette afresh on each call, so
// levels already lowered by an earlier repetition do not carry over.
void BM_Tunnel_Phase3_FadeOut(benchmark::State& state) {
  auto buffers = WaveTunnel();
  SceneClock = 0;
  for (auto _ : state) FadeOutTunnelFrame(*buffers);
}

BENCHMARK(BM_Tunnel_Phase1_FadeIn)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Tunnel_Phase2_WaveTunnel)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Tunnel_Phase3_FadeOut)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace prism::scenes
