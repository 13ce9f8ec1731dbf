#pragma once
// Ray marching of the sitter: the light, shadow and colour of every point
// of the figure, before any paint is laid down.

#include "float_image.h"

namespace prism::artgen {

struct SitterRender {
  // Linear colour, black where the ray misses the figure.
  ColourImage colour;
  // 1 where the ray meets the figure, else 0.
  ValueImage coverage;
  // Preferred direction of brush strokes in pixel space (x right, y down),
  // unit length; zero where strokes should follow the light's contours.
  ColourImage stroke_direction;
  // How much a pixel matters to the likeness: high on the face, where
  // small shapes (eyes, lips) must keep their own colours when the palette
  // is chosen; 1 elsewhere on the figure, 0 off it.
  ValueImage importance;
};

// Renders the sitter on a grid `scale` times finer than the 320 x 200
// picture in each direction. The picture's pixels are 1.2 times taller than
// wide on screen, and the rays are spread accordingly.
SitterRender RenderSitter(int scale);

}  // namespace prism::artgen
