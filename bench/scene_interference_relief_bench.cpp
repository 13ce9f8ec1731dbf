// One frame of each phase of the interference relief as its loops draw,
// present and flip it, after enough frames for the trails to build up: the
// fade-in from white and the fade-out to black, each with its palette step
// and component tables. Unpaced, as the other scene benchmarks.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "display/component_tables.h"
#include "display/display_mode.h"
#include "display/palette.h"
#include "platform/machine.h"
#include "runtime/builtin_data.h"
#include "scenes/emboss.h"
#include "scenes/interference_relief_scene.h"
#include "scenes/wave_tables.h"

namespace prism::scenes {
namespace {

constexpr int kRepetitions = 9;
constexpr int kWarmUpFrames = 60;

struct InterferenceBench {
  InterferenceBench() {
    platform::MachineSettings settings;
    settings.console = [](std::string_view) {};
    settings.clock = platform::ClockKind::kWall;
    settings.fps = 0;
    platform::BootMachine(std::move(settings));
    display::InitDisplayPages();
    display::SetDisplayMode();
    const auto target = runtime::BuiltinPalette(runtime::BuiltinPaletteOffset::kInterference);
    std::copy(target.begin(), target.end(), display::SecondPalette.begin());
    display::WorkPalette.fill(63);
    display::BuildComponentTables();
    BuildEmbossDirections();
    ComputeWaveTables();
    state = TakeInterferenceState();
    for (int frame = 0; frame < kWarmUpFrames; ++frame) InterferenceFrame(*state);
  }
  std::unique_ptr<InterferenceState> state;
};

InterferenceBench& Bench() {
  static InterferenceBench bench;
  return bench;
}

void BM_InterferenceRelief_Phase1_FadeIn(benchmark::State& state) {
  InterferenceBench& bench = Bench();
  for (auto _ : state) {
    state.PauseTiming();
    display::WorkPalette.fill(63);
    state.ResumeTiming();
    for (std::size_t i = 0; i < display::WorkPalette.size(); ++i) {
      if (display::WorkPalette[i] > display::SecondPalette[i]) --display::WorkPalette[i];
    }
    display::BuildComponentTables();
    InterferenceFrame(*bench.state);
  }
}

void BM_InterferenceRelief_Phase2_FadeOut(benchmark::State& state) {
  InterferenceBench& bench = Bench();
  for (auto _ : state) {
    state.PauseTiming();
    display::WorkPalette = display::SecondPalette;
    state.ResumeTiming();
    for (std::uint8_t& level : display::WorkPalette) {
      if (level > 1) level = static_cast<std::uint8_t>(level - 2);
    }
    display::BuildComponentTables();
    InterferenceFrame(*bench.state);
  }
}

BENCHMARK(BM_InterferenceRelief_Phase1_FadeIn)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_InterferenceRelief_Phase2_FadeOut)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace prism::scenes
