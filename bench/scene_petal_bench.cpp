// One frame of each phase of the disc and petal scene, as its loops draw,
// present and flip it: the spinning disc and the petals.

#include <benchmark/benchmark.h>

#include <memory>

#include "polar_scene_bench_support.h"
#include "precalc/table_directory.h"
#include "runtime/builtin_data.h"
#include "scenes/palette_fades.h"
#include "scenes/petal_scene.h"
#include "scenes/scene_clock.h"
#include "scenes/scene_tables.h"
#include "scenes/wave_tables.h"
#include "scenes/wave_texture.h"
#include "display/component_tables.h"

namespace prism::scenes {
namespace {

constexpr int kRepetitions = 9;

// The angle table and texture are the same for both phases, so the depth table alone is a
// parameter. Each benchmark gets buffers of its own, so the wave texture built for the disc never
// reaches the petals.
std::unique_ptr<PetalBuffers> TakeBuffers(const precalc::TableEntry& depth) {
  bench::PreparePolarScenes();
  auto buffers = std::make_unique<PetalBuffers>();
  FetchPolarRows(precalc::kAngleTable, buffers->angle);
  FetchPolarRows(depth, buffers->depth);
  FetchSquareTable(precalc::kPlasmaTexture, buffers->texture);
  return buffers;
}

void BM_Petal_Phase1_Disc(benchmark::State& state) {
  auto buffers = TakeBuffers(precalc::kRadiusTable);
  ComputeWaveTables();
  // Built into the buffer that TakeBuffers filled with plasma. In the other order the fetch would
  // write over the wave texture.
  BuildWaveTexture(buffers->texture, 63);
  LoadWorkPalette(runtime::BuiltinPaletteOffset::kWave);
  // Once, before the loop: the palette is loaded only here, so the rebuild stays out of the
  // measured time.
  display::BuildComponentTables();
  SceneClock = 0;
  for (auto _ : state) DiscFrame(*buffers);
}

void BM_Petal_Phase2_Petals(benchmark::State& state) {
  auto buffers = TakeBuffers(precalc::kPetalDepthTable);
  LoadWorkPalette(runtime::BuiltinPaletteOffset::kPlasma);
  display::BuildComponentTables();
  // The clock is global and the library calls this function again for every repetition, so without
  // the reset a run would start at the scene time the last one left.
  SceneClock = 0;
  for (auto _ : state) PetalFrame(*buffers);
}

BENCHMARK(BM_Petal_Phase1_Disc)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Petal_Phase2_Petals)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace prism::scenes
