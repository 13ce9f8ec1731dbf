#pragma once
// The fractal plasma that the tunnel and disc scenes wrap around the screen:
// a cloudy 128 x 128 pattern grown by midpoint displacement from four seeds,
// mirrored into the four quadrants of a 256 x 256 texture so that it tiles
// without seams.

#include "precalc/number_type.h"

namespace prism::precalc {

// PlasmaTexture at offset 300,000. The first user of the random generator:
// 49,639 draws, after which RandSeed is 42270FEBh.
void BuildPlasmaTexture(NumberType number_type = NumberType::kDouble);

}  // namespace prism::precalc
