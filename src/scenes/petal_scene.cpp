#include "scenes/petal_scene.h"

#include <memory>

#include "display/block_moves.h"
#include "display/component_tables.h"
#include "display/display_mode.h"
#include "display/palette.h"
#include "display/present_split.h"
#include "precalc/table_directory.h"
#include "runtime/abort_check.h"
#include "runtime/builtin_data.h"
#include "runtime/music_position.h"
#include "scenes/palette_fades.h"
#include "scenes/polar_texture_map.h"
#include "scenes/row_change_wait.h"
#include "scenes/scene_clock.h"
#include "scenes/scene_sine.h"
#include "scenes/scene_tables.h"
#include "scenes/wave_tables.h"
#include "scenes/wave_texture.h"

namespace prism::scenes {

namespace {

constexpr std::uint16_t kPictureOffset = 4'000;
constexpr std::uint16_t kPictureGroups = 50;
// 66 groups from line 0: 396 of the page's 400 lines.
constexpr std::uint16_t kWholePageGroups = 66;

constexpr std::uint8_t kLastDiscRow = 32;
constexpr std::uint8_t kLastPetalOrder = 9;

// The disc's pattern: 63 here where the tunnel uses 62.
constexpr std::uint8_t kWaveConstant = 63;
constexpr std::int16_t kShearSwing = 12;
constexpr std::uint16_t kWaveBaseStride = 255;

constexpr std::int16_t kSwingColumns = 345;
constexpr std::uint16_t kSpiralStride = 257;
constexpr std::int16_t kPetalStep = 2;

void ShowFrame(const PetalBuffers& buffers) {
  display::PresentSplit(buffers.frame, display::DrawPageSegment, kPictureOffset, kPictureGroups);
  display::FlipPages();
}

}  // namespace

void DiscFrame(PetalBuffers& buffers) {
  // The shear is read before the clock advances, the turn after.
  const std::int16_t shear = SceneSine(kShearSwing, 4 * std::int32_t{SceneClock});
  AdvanceSceneClock(1);
  const auto stride = static_cast<std::uint16_t>(kWaveBaseStride + shear);
  PolarTextureMap(buffers.angle, buffers.depth, buffers.texture, buffers.frame, stride,
                  static_cast<std::uint8_t>(SceneClock), 0);
  ShowFrame(buffers);
}

void PetalFrame(PetalBuffers& buffers) {
  const std::int16_t swing = SceneSine(kSwingColumns, SceneClock);
  AdvanceSceneClock(kPetalStep);
  // The swing's low byte turns the figure; the depth offset streams the
  // plasma along the petals.
  PolarTextureMap(buffers.angle, buffers.depth, buffers.texture, buffers.frame, kSpiralStride,
                  static_cast<std::uint8_t>(swing), static_cast<std::uint8_t>(2 * SceneClock));
  ShowFrame(buffers);
}

void PetalScene() {
  // Set-up. The white frame that ended the picture scene stays up for two
  // row changes first.
  WaitForTwoRowChanges();
  auto buffers = std::make_unique<PetalBuffers>();
  display::ClearDwords(buffers->frame, platform::kChunkyBytes / 4);
  // Through the previous scene's all-white tables: the screen stays white.
  display::PresentSplit(buffers->frame, display::DrawPageSegment, 0, kWholePageGroups);
  display::FlipPages();
  LoadWorkPalette(runtime::BuiltinPaletteOffset::kWave);
  display::BuildComponentTables();
  FetchPolarRows(precalc::kAngleTable, buffers->angle);
  FetchPolarRows(precalc::kRadiusTable, buffers->depth);
  FetchSquareTable(precalc::kPlasmaTexture, buffers->texture);
  ComputeWaveTables();
  BuildWaveTexture(buffers->texture, kWaveConstant);
  SceneClock = 0;
  // Both pages show the empty frame in colour 0 of the wave palette, with
  // no flip between.
  display::PresentSplit(buffers->frame, display::DrawPageSegment, 0, kWholePageGroups);
  display::PresentSplit(buffers->frame, display::OtherPageSegment(), 0, kWholePageGroups);

  // Phase 1: the disc. The row test follows the frame.
  do {
    runtime::AbortCheck();
    DiscFrame(*buffers);
  } while (runtime::CurrentRow() <= kLastDiscRow);

  // Phase 2: a white frame, behind which the petal table and the plasma come
  // in; it stays up for two row changes.
  display::WorkPalette.fill(kWhiteLevel);
  display::BuildComponentTables();
  ShowFrame(*buffers);
  FetchPolarRows(precalc::kPetalDepthTable, buffers->depth);
  FetchSquareTable(precalc::kPlasmaTexture, buffers->texture);
  LoadWorkPalette(runtime::BuiltinPaletteOffset::kPlasma);
  display::BuildComponentTables();
  SceneClock = 0;
  WaitForTwoRowChanges();
  do {
    runtime::AbortCheck();
    PetalFrame(*buffers);
  } while (runtime::CurrentOrder() <= kLastPetalOrder);

  // Phase 3: one more petal frame in white, which stays on screen until the
  // last scene draws.
  display::WorkPalette.fill(kWhiteLevel);
  display::BuildComponentTables();
  PetalFrame(*buffers);
}

}  // namespace prism::scenes
