#pragma once
// The show's state that the tunnel, the petal and the glowing-ball scenes
// need for one frame: the machine in the show's mode, the ramp palette in
// the DAC and their tables in the store. Unpaced: the machine runs on a
// clock that no thread advances and flips do not wait for a refresh, so a
// benchmark measures the frame's own work.

#include <string_view>

#include "display/display_mode.h"
#include "display/palette.h"
#include "geometry/trig_tables.h"
#include "platform/machine.h"
#include "precalc/plasma_texture.h"
#include "precalc/polar_tables.h"
#include "runtime/table_store.h"

namespace prism::scenes::bench {

inline void PreparePolarScenes() {
  static const bool prepared = [] {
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
    precalc::BuildPetalTable();
    precalc::BuildNearTunnelTable();
    precalc::BuildTunnelTables();
    precalc::BuildRadiusTable();
    precalc::BuildPlasmaTexture();
    display::SetDisplayMode();
    display::LoadRampPalette();
    return true;
  }();
  (void)prepared;
}

}  // namespace prism::scenes::bench
