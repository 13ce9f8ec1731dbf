// One frame of each phase of the glowing-ball scene, as its loops draw,
// present and flip it: fading trails, lasting trails, with the banner, and a
// frame of the fade through the DAC.

#include <benchmark/benchmark.h>

#include <memory>

#include "display/component_tables.h"
#include "display/palette.h"
#include "polar_scene_bench_support.h"
#include "precalc/random.h"
#include "precalc/table_directory.h"
#include "runtime/builtin_data.h"
#include "scenes/glowing_balls_scene.h"
#include "scenes/palette_fades.h"
#include "scenes/scene_clock.h"
#include "scenes/scene_tables.h"

namespace prism::scenes {
namespace {

constexpr int kRepetitions = 9;
// Frames drawn before measuring, so that the glow buffer holds trails as the
// scene has them rather than sixteen lone sprites.
constexpr int kWarmFrames = 200;

struct GlowScene {
  std::unique_ptr<GlowBuffers> buffers = std::make_unique<GlowBuffers>();
  GlowBalls balls{};
};

GlowScene TakeScene(std::uint8_t divisor) {
  bench::PreparePolarScenes();
  GlowScene scene;
  precalc::RandSeed = 0;
  scene.balls = DrawGlowBalls();
  LoadWorkPalette(runtime::BuiltinPaletteOffset::kPlasma);
  FetchPolarRows(precalc::kAngleTable, scene.buffers->angle);
  FetchSquareTable(precalc::kPlasmaTexture, scene.buffers->texture);
  display::BuildComponentTables();
  display::LoadRampPalette();
  SceneClock = 0;
  for (int i = 0; i < kWarmFrames; ++i) GlowBallFrame(*scene.buffers, scene.balls, divisor, false);
  return scene;
}

void BM_GlowingBalls_PhaseA_FadingTrails(benchmark::State& state) {
  GlowScene scene = TakeScene(10);
  for (auto _ : state) GlowBallFrame(*scene.buffers, scene.balls, 10, false);
}

void BM_GlowingBalls_PhaseB_LastingTrails(benchmark::State& state) {
  GlowScene scene = TakeScene(9);
  for (auto _ : state) GlowBallFrame(*scene.buffers, scene.balls, 9, false);
}

void BM_GlowingBalls_PhaseC_Banner(benchmark::State& state) {
  GlowScene scene = TakeScene(9);
  for (auto _ : state) GlowBallFrame(*scene.buffers, scene.balls, 9, true);
}

void BM_GlowingBalls_PhaseD_Fade(benchmark::State& state) {
  GlowScene scene = TakeScene(9);
  display::LoadRampPalette();
  for (auto _ : state) GlowFadeFrame(*scene.buffers, scene.balls);
}

BENCHMARK(BM_GlowingBalls_PhaseA_FadingTrails)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_GlowingBalls_PhaseB_LastingTrails)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_GlowingBalls_PhaseC_Banner)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_GlowingBalls_PhaseD_Fade)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace prism::scenes
