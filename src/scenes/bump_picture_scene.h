#pragma once
// The fifth scene: a light circles over the picture treated as a relief, and
// the lit relief is pulled toward the picture itself through the morphing
// presentation, both fading in from black; from order 8 the picture zooms
// in toward its centre and back out, and after order 8 one white frame ends
// the scene.

#include <cstdint>
#include <memory>

#include "display/palette.h"
#include "platform/segment.h"

namespace prism::scenes {

enum class BumpZoomPhase {
  kFadeIn,  // palettes rising, picture unzoomed
  kZoom,    // the zoom bouncing
  kWhite,   // the one closing frame
};

struct BumpZoomState {
  // ReliefMap: the picture's smoothed grey levels as heights.
  platform::Segment relief;
  // BumpLightTable, 128 x 128.
  platform::Segment light_map;
  // Shaded afresh and cleared after every frame.
  platform::ChunkyBuffer light_image;
  platform::ChunkyBuffer zoomed_picture;
  // The fade targets: the light image's colours and the picture's own.
  display::Palette bump_palette{};
  display::Palette picture_palette{};
  // The zoom margin in pixels and its step.
  std::int16_t zoom = 0;
  std::int16_t zoom_step = -6;
};

// Runs the scene to its end; the white frame stays on screen until the next
// scene draws.
void BumpZoomScene();

// The scene's set-up: buffers taken, ZoomTable filled, the tables fetched,
// the palettes loaded, the ramps in the DAC, WorkPalette and SecondPalette
// black.
std::unique_ptr<BumpZoomState> SetUpBumpZoom();

// One frame of the given phase; SweepAngle moves on by 5.
void BumpZoomFrame(BumpZoomState& state, BumpZoomPhase phase);

// The light's top-left corner for the angle: (Round(72 sin) + 10,
// Round(72 cos) + 20), so its centre circles round (138, 148).
struct LightPosition {
  std::int16_t x;
  std::int16_t y;
};
LightPosition BumpLightPosition(std::int16_t degrees);

}  // namespace prism::scenes
