#pragma once
// Images of linear colour in doubles, the working medium of the portrait
// between the renderer and the palette.

#include <vector>

#include "vec3.h"

namespace prism::artgen {

template <typename T>
struct Grid {
  int width = 0;
  int height = 0;
  std::vector<T> cells;

  Grid() = default;
  Grid(int w, int h, T fill = T{}) : width(w), height(h), cells(static_cast<std::size_t>(w) * h, fill) {}
  T& at(int x, int y) { return cells[static_cast<std::size_t>(y) * width + x]; }
  const T& at(int x, int y) const { return cells[static_cast<std::size_t>(y) * width + x]; }
};

using ColourImage = Grid<Vec3>;
using ValueImage = Grid<double>;

inline double Luminance(Vec3 c) { return 0.299 * c.x + 0.587 * c.y + 0.114 * c.z; }

}  // namespace prism::artgen
