#pragma once
// Repaints a rendered image with brush strokes, coarse to fine: broad
// strokes lay in the masses, smaller ones follow where the big ones missed,
// each stroke carrying one colour along the form.

#include "float_image.h"

namespace prism::artgen {

struct BrushLayer {
  double radius = 4.0;     // brush radius in pixels of the image painted
  double threshold = 0.05; // error that calls for a stroke
  int max_length = 8;      // steps of one radius
};

// `direction` gives each pixel's preferred stroke direction (zero: follow
// the contours of the light). Returns the painted canvas, black to begin.
ColourImage PaintWithBrushes(const ColourImage& reference, const ColourImage& direction,
                             const std::vector<BrushLayer>& layers);

// Separable Gaussian blur, edges clamped.
ColourImage BlurImage(const ColourImage& image, double sigma);

}  // namespace prism::artgen
