#pragma once
// The sixth scene: a flat disc in the wave pattern spins while its texture
// rows shear; a white flash at row 33 changes to the plasma through the
// four-lobed petal table, swinging while the plasma streams outward; after
// order 9 it ends on a white frame.

#include "platform/segment.h"

namespace prism::scenes {

// Rows 25 to 174 of the angle table and of a depth table (the radius table,
// then the petal table), the texture and the frame.
struct PetalBuffers {
  platform::Segment angle;
  platform::Segment depth;
  platform::Segment texture;
  platform::ChunkyBuffer frame;
};

void PetalScene();

// One frame of each phase as the scene's loops draw, present and flip it;
// the Escape checks belong to the loops. For benchmarks and tests.
// Phase 1: stride 255 + Round(12 x sin(4 x SceneClock)), SceneClock += 1,
// angle offset SceneClock mod 256.
void DiscFrame(PetalBuffers& buffers);
// Phase 2 (and the closing white frame): S = Round(345 x sin SceneClock),
// SceneClock += 2, stride 257, angle offset S mod 256, depth offset
// (2 x SceneClock) mod 256.
void PetalFrame(PetalBuffers& buffers);

}  // namespace prism::scenes
