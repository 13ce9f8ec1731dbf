// One frame of each phase of the mapped-objects scene, as its loops draw,
// present and flip it: the ball alone, both objects at full size with their
// glows, and the parting half way out. Unpaced: the machine runs on a clock
// that no thread advances and flips do not wait for a refresh, so what is
// measured is the frame's own work.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "display/box_blur.h"
#include "display/display_mode.h"
#include "geometry/object_drawing.h"
#include "geometry/trig_tables.h"
#include "platform/machine.h"
#include "precalc/light_maps.h"
#include "runtime/builtin_data.h"
#include "runtime/table_store.h"
#include "scenes/first_scene_state.h"
#include "scenes/mapped_objects_scene.h"
#include "scenes/opening_setup.h"

namespace prism::scenes {
namespace {

constexpr int kRepetitions = 9;

// The show's state after the opening set-up, with the light spot computed
// into the table store as the precalculation leaves it.
struct MappedObjectsBench {
  MappedObjectsBench() {
    platform::MachineSettings settings;
    settings.console = [](std::string_view) {};
    settings.clock = platform::ClockKind::kWall;
    settings.fps = 0;
    platform::BootMachine(std::move(settings));
    geometry::BuildTrigTables();
    display::InitDisplayPages();
    runtime::InitTableStore();
    runtime::XmsDetect();
    runtime::TableStoreHandle = runtime::XmsAllocate(runtime::kTableStoreKb);
    precalc::BuildSpotLight();
    display::SetDisplayMode();
    OpeningSetup();
  }
};

void Prepare() { static MappedObjectsBench bench; }

void BM_MappedObjects_Phase1_BallAlone(benchmark::State& state) {
  Prepare();
  for (auto _ : state) BallAloneFrame();
}

void BM_MappedObjects_Phase2_BothObjects(benchmark::State& state) {
  Prepare();
  GrowScale = 11;
  for (auto _ : state) BothObjectsFrame();
}

// Scale 27: the ball at x = 35 and the flat object at x = 285, both partly
// off the screen.
void BM_MappedObjects_Phase3_Parting(benchmark::State& state) {
  Prepare();
  GrowScale = 27;
  for (auto _ : state) PartingFrame();
}

// The blur of phase 2 alone, on a frame as the objects leave it (trails and
// textures, with flat patches): the frame is copied back before
// each pass, a 64 KB copy of about a microsecond within the time.
void BM_MappedObjects_Phase2_Blur(benchmark::State& state) {
  Prepare();
  GrowScale = 11;
  for (int frame = 0; frame < 20; ++frame) BothObjectsFrame();
  geometry::DrawObjectClipped(runtime::BallObject(), *ObjectTexture, 160, 100, SpinAngle, SpinAngle, SpinAngle, 1, 1,
                              1, 52, *SceneFrame);
  geometry::DrawObject(runtime::FlatObject(), *SpotLightCopy, 160, 100, 82, RollAngle, SpinAngle, 11, *SceneFrame, 533,
                       5);
  static platform::ChunkyBuffer drawn;
  std::memcpy(drawn.data(), SceneFrame->data(), platform::kSegmentBytes);
  for (auto _ : state) {
    std::memcpy(SceneFrame->data(), drawn.data(), platform::kSegmentBytes);
    display::BoxBlur(1, 1, 318, 198, *SceneFrame, *SceneFrame, 9);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_MappedObjects_Phase1_BallAlone)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_MappedObjects_Phase2_BothObjects)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_MappedObjects_Phase3_Parting)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_MappedObjects_Phase2_Blur)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace prism::scenes
