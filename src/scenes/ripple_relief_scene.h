#pragma once
// The second scene: rings spread like ripples on water, dropped by a source
// that wanders on a slow looping path and at random places, more often in
// the second half of each pattern. The rings are blurred into soft trails,
// embossed, and shown as a landscape seen at a slant; from order 3 the
// picture fades to white.

#include <memory>

#include "platform/segment.h"
#include "scenes/ripple_cells.h"

namespace prism::scenes {

// What the scene takes from the heap for its run.
struct RippleBuffers {
  CellGrid life{};
  CellGrid age{};
  // The rings, blurred and darkened every frame.
  platform::ChunkyBuffer draw;
  // Only rows 1 to 197 are ever written and read.
  platform::ChunkyBuffer emboss;
  // Filled with 129 before every frame's relief is drawn into it.
  platform::ChunkyBuffer relief;
};

// Runs the scene to its end (order position above 3).
void RippleReliefScene();

// Takes the buffers and prepares them as the scene's start does: grids and
// draw buffer zeroed, relief buffer filled with 129.
std::unique_ptr<RippleBuffers> TakeRippleBuffers();

// One frame: new rings, ageing, drawing, blur, emboss, relief, presentation,
// flip; SweepAngle moves on by 4.
void RippleFrame(RippleBuffers& buffers);

// The cell where the wandering source drops its ring at clock t: columns 22
// to 57, rows 12 to 32.
struct CellPosition {
  std::uint16_t j;
  std::uint16_t i;
};
CellPosition WanderingSource(std::int16_t t);

}  // namespace prism::scenes
