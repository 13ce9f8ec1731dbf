#pragma once
// Colour reduction by median cut, refined by a few rounds of k-means:
// the boxes of colour space holding the most spread of pixels are split at
// their median until there are as many boxes as colours wanted.

#include <vector>

#include "vec3.h"

namespace prism::artgen {

// Colours in any space (here: 6-bit levels as doubles). Returns at most
// `count` representative colours, none of them unused by the samples.
std::vector<Vec3> MedianCutPalette(const std::vector<Vec3>& samples, int count, int refinement_rounds);

// Index of the nearest colour.
int NearestColour(const std::vector<Vec3>& palette, Vec3 colour);

}  // namespace prism::artgen
