// One frame of each phase of the ripple relief as its loops draw, present and
// flip it, with a trail of rings already on the screen: the main phase, and
// the fade to white with its component tables rebuilt. Unpaced: the machine
// runs on a clock that no thread advances and flips do not wait for a
// refresh, so what is measured is the frame's own work.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "display/component_tables.h"
#include "display/display_mode.h"
#include "display/palette.h"
#include "platform/machine.h"
#include "runtime/builtin_data.h"
#include "scenes/emboss.h"
#include "scenes/ripple_relief_scene.h"

namespace prism::scenes {
namespace {

constexpr int kRepetitions = 9;
// Long enough for the rings of the wandering source to fill their trail.
constexpr int kWarmUpFrames = 60;

struct RippleBench {
  RippleBench() {
    platform::MachineSettings settings;
    settings.console = [](std::string_view) {};
    settings.clock = platform::ClockKind::kWall;
    settings.fps = 0;
    platform::BootMachine(std::move(settings));
    display::InitDisplayPages();
    display::SetDisplayMode();
    BuildEmbossDirections();
    const auto palette = runtime::BuiltinPalette(runtime::BuiltinPaletteOffset::kRipple);
    std::copy(palette.begin(), palette.end(), display::WorkPalette.begin());
    display::BuildComponentTables();
    buffers = TakeRippleBuffers();
    for (int frame = 0; frame < kWarmUpFrames; ++frame) RippleFrame(*buffers);
  }
  std::unique_ptr<RippleBuffers> buffers;
};

RippleBench& Bench() {
  static RippleBench bench;
  return bench;
}

void BM_RippleRelief_Phase1_Main(benchmark::State& state) {
  RippleBench& bench = Bench();
  for (auto _ : state) RippleFrame(*bench.buffers);
}

void BM_RippleRelief_Phase2_FadeToWhite(benchmark::State& state) {
  RippleBench& bench = Bench();
  for (auto _ : state) {
    // The fade's own step; the palette is put back so that every pass
    // raises the same levels.
    state.PauseTiming();
    const auto palette = runtime::BuiltinPalette(runtime::BuiltinPaletteOffset::kRipple);
    std::copy(palette.begin(), palette.end(), display::WorkPalette.begin());
    state.ResumeTiming();
    for (std::uint8_t& level : display::WorkPalette) {
      if (level < 63) ++level;
    }
    display::BuildComponentTables();
    RippleFrame(*bench.buffers);
  }
}

BENCHMARK(BM_RippleRelief_Phase1_Main)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_RippleRelief_Phase2_FadeToWhite)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace prism::scenes
