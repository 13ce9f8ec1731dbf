/*
 * Runs a scene that lights a relief from a circling light and blends it with a zooming picture,
 * paced by the music's order position. SetUpBumpZoom prepares the buffers, tables and fade
 * targets, and BumpZoomScene then repeats BumpZoomFrame through the fade and the zoom before one
 * white frame. The two working palettes and the sweep angle are globals shared with other code,
 * and the component tables have to be rebuilt after a palette change.
 */
#include "scenes/bump_picture_scene.h"

#include <algorithm>

#include "display/block_moves.h"
#include "display/component_tables.h"
#include "display/display_mode.h"
#include "display/present_split.h"
#include "precalc/table_directory.h"
#include "runtime/abort_check.h"
#include "runtime/builtin_data.h"
#include "runtime/music_position.h"
#include "runtime/table_store.h"
#include "scenes/bump_light.h"
#include "scenes/scene_sine.h"
#include "scenes/sweep_angle.h"
#include "scenes/zoom_picture.h"

namespace prism::scenes {

namespace {

constexpr std::uint8_t kFadeInLastOrder = 7;
constexpr std::uint8_t kZoomLastOrder = 8;
constexpr std::int16_t kLightRadius = 72;
constexpr std::int16_t kLightOffsetX = 10;
constexpr std::int16_t kLightOffsetY = 20;
constexpr std::int16_t kZoomHigh = 150;
constexpr std::int16_t kZoomLow = 1;
constexpr std::uint16_t kPresentRowGroups = 66;
constexpr std::uint8_t kMorphStep = 15;
constexpr std::uint16_t kImageDwords = platform::kChunkyBytes / 4;
constexpr std::int16_t kSweepStep = 5;
constexpr std::uint8_t kWhite = 63;

void LoadPalette(runtime::BuiltinPaletteOffset offset, display::Palette& palette) {
  const auto bytes = runtime::BuiltinPalette(offset);
  std::copy(bytes.begin(), bytes.end(), palette.begin());
}

// Raises each component by at most one level per call and never past its target, so a component
// going from 0 to 40 arrives after 40 frames while lower ones have already stopped.
void RiseToward(display::Palette& palette, const display::Palette& target) {
  for (std::size_t i = 0; i < palette.size(); ++i) {
    if (palette[i] < target[i]) ++palette[i];
  }
}

// The limits are tested before the step, so zoom overshoots them by up to one step. From 0 with
// step -6, the first call flips the step and gives 6; the climb passes 150 and reaches 156, the
// next call flips again and gives 150, and the descent ends at 0. It therefore stays within 0 to
// 156.
void BounceZoom(BumpZoomState& state) {
  if (state.zoom > kZoomHigh || state.zoom < kZoomLow) state.zoom_step = static_cast<std::int16_t>(-state.zoom_step);
  state.zoom = static_cast<std::int16_t>(state.zoom + state.zoom_step);
}

}  // namespace

// At 0 degrees the sine term is 0 and the cosine term 72, which puts the corner at (10, 92).
LightPosition BumpLightPosition(std::int16_t degrees) {
  return {static_cast<std::int16_t>(SceneSine(kLightRadius, degrees) + kLightOffsetX),
          static_cast<std::int16_t>(SceneCosine(kLightRadius, degrees) + kLightOffsetY)};
}

std::unique_ptr<BumpZoomState> SetUpBumpZoom() {
  auto state = std::make_unique<BumpZoomState>();
  FillZoomTable();
  runtime::TableGet(runtime::TableStoreHandle, precalc::kReliefMap.offset, precalc::kReliefMap.length,
                    state->relief.Far());
  LoadPalette(runtime::BuiltinPaletteOffset::kBumpLight, state->bump_palette);
  runtime::TableGet(runtime::TableStoreHandle, precalc::kBumpLightTable.offset, precalc::kBumpLightTable.length,
                    state->light_map.Far());
  LoadPalette(runtime::BuiltinPaletteOffset::kPicture, state->picture_palette);
  display::LoadRampPalette();
  // The fade only ever raises components, so both palettes have to start at black.
  display::WorkPalette.fill(0);
  display::SecondPalette.fill(0);
  state->zoom = 0;
  // Zoom 0 is already below kZoomLow, so the first bounce turns this step positive before it is
  // applied.
  state->zoom_step = -6;
  return state;
}

void BumpZoomFrame(BumpZoomState& state, BumpZoomPhase phase) {
  if (phase != BumpZoomPhase::kWhite) runtime::AbortCheck();
  if (phase == BumpZoomPhase::kFadeIn) {
    RiseToward(display::SecondPalette, state.picture_palette);
    RiseToward(display::WorkPalette, state.bump_palette);
    // Only the fade changes palettes within a frame, so later phases can reuse the tables as they
    // stand.
    display::BuildComponentTables();
    display::BuildSecondaryTables();
  }
  const LightPosition light = BumpLightPosition(SweepAngle);
  if (phase != BumpZoomPhase::kFadeIn) BounceZoom(state);
  BumpLight(light.x, light.y, state.relief, state.light_map, state.light_image);
  ZoomPicture(runtime::BuiltinPicture(), state.zoomed_picture, static_cast<std::uint16_t>(state.zoom));
  display::PresentSplitMorph(state.light_image, state.zoomed_picture, display::DrawPageSegment, 0, kPresentRowGroups,
                             kMorphStep);
  // BumpLight adds to what the buffer holds, wrapping at 256, so light left from this frame would
  // pile up in the next.
  display::ClearDwords(state.light_image, kImageDwords);
  display::FlipPages();
  AdvanceSweepAngle(kSweepStep);
}

void BumpZoomScene() {
  std::unique_ptr<BumpZoomState> state = SetUpBumpZoom();

  // Both phases test after the frame: each shows at least one.
  do {
    BumpZoomFrame(*state, BumpZoomPhase::kFadeIn);
  } while (runtime::CurrentOrder() <= kFadeInLastOrder);

  // The palettes keep whatever level the fade reached.
  do {
    BumpZoomFrame(*state, BumpZoomPhase::kZoom);
  } while (runtime::CurrentOrder() <= kZoomLastOrder);

  display::WorkPalette.fill(kWhite);
  display::SecondPalette.fill(kWhite);
  display::BuildComponentTables();
  display::BuildSecondaryTables();
  BumpZoomFrame(*state, BumpZoomPhase::kWhite);
}

}  // namespace prism::scenes
