#pragma once
// The built-in picture: a painted head-and-shoulders portrait on a ground of
// colour 0, 320 x 200 pixels in about a hundred colours, with its palette.

#include <array>
#include <cstdint>
#include <vector>

#include "float_image.h"
#include "palette.h"

namespace prism::artgen {

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;
inline constexpr int kPictureBytes = kPictureWidth * kPictureHeight;
inline constexpr int kPortraitColours = 100;

struct Portrait {
  std::vector<std::uint8_t> pixels;  // 64,000 palette indices, row-major
  PaletteBytes palette{};            // entry 0 the ground; 1 to n the paint
  int colours_used = 0;              // n
  // The stages, for the preview: the render before paint, and the painted
  // canvas before colour reduction (display levels 0 to 1).
  ColourImage rendered;
  ColourImage painted;
};

Portrait PaintPortrait();

}  // namespace prism::artgen
