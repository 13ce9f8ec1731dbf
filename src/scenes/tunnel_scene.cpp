#include "scenes/tunnel_scene.h"

#include <memory>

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

// The picture fills screen lines 50 to 349: 50 groups of three source rows
// from line 50 (offset 50 x 80).
constexpr std::uint16_t kPictureOffset = 4'000;
constexpr std::uint16_t kPictureGroups = 50;

constexpr std::uint8_t kLastFlashRow = 32;
constexpr std::uint8_t kLastWaveOrder = 6;
constexpr int kFadeOutFrames = 32;

constexpr std::int16_t kSwayDepth = 115;
constexpr std::int16_t kTurnStep = 5;
constexpr std::uint16_t kSpiralStride = 257;

constexpr std::uint8_t kWaveConstant = 62;
constexpr std::int16_t kShearSwing = 10;
constexpr std::uint16_t kWaveBaseStride = 255;
constexpr std::int16_t kWaveStep = 3;

void ShowFrame(const TunnelBuffers& buffers) {
  display::PresentSplit(buffers.frame, display::DrawPageSegment, kPictureOffset, kPictureGroups);
  display::FlipPages();
}

// The wave tunnel's texture work: the shear is read before the clock
// advances, the turn after.
void DrawWaveTunnel(TunnelBuffers& buffers) {
  const std::int16_t shear = SceneSine(kShearSwing, 2 * std::int32_t{SceneClock});
  AdvanceSceneClock(kWaveStep);
  const auto stride = static_cast<std::uint16_t>(kWaveBaseStride + shear);
  PolarTextureMap(buffers.angle, buffers.depth, buffers.texture, buffers.frame, stride,
                  WaveTunnelAngleOffset(SceneClock), 0);
}

}  // namespace

std::uint8_t WaveTunnelAngleOffset(std::int16_t scene_clock) {
  // C++ division truncates toward zero, as the offset wants; the cast keeps
  // the low byte of a negative quotient.
  const int half_turn = -std::int32_t{scene_clock} / 2;
  return static_cast<std::uint8_t>(half_turn);
}

void FadeInTunnelFrame(TunnelBuffers& buffers) {
  RaiseTowardSecondPalette();
  display::BuildComponentTables();
  const std::int16_t sway = SceneSine(kSwayDepth, SceneClock);
  AdvanceSceneClock(kTurnStep);
  // Both offsets are taken mod 256: a negative sway is its low byte.
  PolarTextureMap(buffers.angle, buffers.depth, buffers.texture, buffers.frame, kSpiralStride,
                  static_cast<std::uint8_t>(SceneClock), static_cast<std::uint8_t>(sway));
  ShowFrame(buffers);
}

void WaveTunnelFrame(TunnelBuffers& buffers) {
  DrawWaveTunnel(buffers);
  ShowFrame(buffers);
}

void FadeOutTunnelFrame(TunnelBuffers& buffers) {
  DrawWaveTunnel(buffers);
  LowerByTwo();
  display::BuildComponentTables();
  ShowFrame(buffers);
}

void TunnelScene() {
  // Set-up.
  auto buffers = std::make_unique<TunnelBuffers>();
  LoadSecondPalette(runtime::BuiltinPaletteOffset::kPlasma);
  FetchPolarRows(precalc::kAngleTable, buffers->angle);
  FetchPolarRows(precalc::kTunnelDepthTable, buffers->depth);
  FetchSquareTable(precalc::kPlasmaTexture, buffers->texture);
  display::WorkPalette.fill(0);

  // Phase 1: the plasma tunnel fades in. The row test follows the frame,
  // so a scene that starts past row 32 still shows one.
  do {
    runtime::AbortCheck();
    FadeInTunnelFrame(*buffers);
  } while (runtime::CurrentRow() <= kLastFlashRow);

  // Phase 2: the last frame in white, the wave tunnel prepared behind it.
  display::WorkPalette.fill(kWhiteLevel);
  display::BuildComponentTables();
  ShowFrame(*buffers);
  LoadWorkPalette(runtime::BuiltinPaletteOffset::kWave);
  FetchPolarRows(precalc::kNearTunnelDepthTable, buffers->depth);
  ComputeWaveTables();
  BuildWaveTexture(buffers->texture, kWaveConstant);
  SceneClock = 0;
  display::BuildComponentTables();
  WaitForTwoRowChanges();
  do {
    runtime::AbortCheck();
    WaveTunnelFrame(*buffers);
  } while (runtime::CurrentOrder() <= kLastWaveOrder);

  // Phase 3: a fixed fade, whatever the music does meanwhile; here the
  // Escape check comes after the frame.
  for (int frame = 0; frame < kFadeOutFrames; ++frame) {
    FadeOutTunnelFrame(*buffers);
    runtime::AbortCheck();
  }

  // End: nothing more is shown with these tables; the next scene loads its
  // own palette.
  display::WorkPalette.fill(0);
  display::BuildComponentTables();
}

}  // namespace prism::scenes
