// One frame of each phase of the bump-mapped picture as the scene draws,
// presents and flips it: the fade-in with its palette steps and both sets
// of component tables, a zoom frame, and the closing white frame. The relief
// and the light map are computed into the table store as the precalculation
// leaves them. Unpaced, as the other scene benchmarks.

#include <benchmark/benchmark.h>

#include <memory>

#include "display/display_mode.h"
#include "platform/machine.h"
#include "precalc/light_maps.h"
#include "precalc/relief_map.h"
#include "runtime/table_store.h"
#include "scenes/bump_picture_scene.h"
#include "scenes/sweep_angle.h"

namespace prism::scenes {
namespace {

constexpr int kRepetitions = 9;

struct BumpBench {
  BumpBench() {
    platform::MachineSettings settings;
    settings.console = [](std::string_view) {};
    settings.clock = platform::ClockKind::kWall;
    settings.fps = 0;
    platform::BootMachine(std::move(settings));
    display::InitDisplayPages();
    runtime::InitTableStore();
    runtime::XmsDetect();
    runtime::TableStoreHandle = runtime::XmsAllocate(runtime::kTableStoreKb);
    precalc::BuildBumpLight();
    precalc::BuildReliefMap();
    display::SetDisplayMode();
    SweepAngle = 3'600;
    state = SetUpBumpZoom();
  }
  std::unique_ptr<BumpZoomState> state;
};

BumpBench& Bench() {
  static BumpBench bench;
  return bench;
}

void BM_BumpPicture_Phase1_FadeIn(benchmark::State& state) {
  BumpBench& bench = Bench();
  for (auto _ : state) BumpZoomFrame(*bench.state, BumpZoomPhase::kFadeIn);
}

void BM_BumpPicture_Phase2_Zoom(benchmark::State& state) {
  BumpBench& bench = Bench();
  for (auto _ : state) BumpZoomFrame(*bench.state, BumpZoomPhase::kZoom);
}

void BM_BumpPicture_Phase3_White(benchmark::State& state) {
  BumpBench& bench = Bench();
  for (auto _ : state) BumpZoomFrame(*bench.state, BumpZoomPhase::kWhite);
}

BENCHMARK(BM_BumpPicture_Phase1_FadeIn)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_BumpPicture_Phase2_Zoom)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_BumpPicture_Phase3_White)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace prism::scenes
