#pragma once
// Colour reduction by median cut, refined by a few rounds of k-means:
// the boxes of colour space holding the most spread of pixels are split at
// their median until there are as many boxes as colours wanted.

#include <vector>

#include "vec3.h"

namespace prism::artgen {

// A colour and how much it counts (a pixel that matters more stands for
// several).
struct ColourSample {
  Vec3 colour;
  double weight = 1.0;
};

// Colours in any space (here: 6-bit levels as doubles). Returns at most
// `count` representative colours, none of them unused by the samples.
std::vector<Vec3> MedianCutPalette(const std::vector<ColourSample>& samples, int count, int refinement_rounds);

// Index of the nearest colour.
int NearestColour(const std::vector<Vec3>& palette, Vec3 colour);

}  // namespace prism::artgen
