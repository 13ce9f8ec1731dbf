#pragma once
// The portrait as the bump scene shows it: the picture's grey levels as a
// relief lit by the scene's light spot, each shown level moved at most 15
// steps from the light's colour towards the (zoomed) picture's. A preview
// only: the scene's own code is what the show runs.

#include "builtin_blocks.h"
#include "png_writer.h"

namespace prism::artgen {

struct BumpView {
  int light_x = 0;  // the light square's top-left corner, as the scene's lx
  int light_y = 0;
  int zoom = 0;  // the zoom margin Z, 0 to 156
};

// 320 x 200 pixels, one full colour each.
RgbImage BumpScenePreview(const BuiltinBlocks& blocks, const BumpView& view);

}  // namespace prism::artgen
