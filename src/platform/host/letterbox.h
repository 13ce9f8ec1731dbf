#pragma once
// Where a 4:3 picture goes in a drawing area of any shape: as large as fits,
// centred, with black bars on the two other sides.

namespace prism::host {

struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Viewport&, const Viewport&) = default;
};

Viewport FitFourByThree(int area_width, int area_height);

}  // namespace prism::host
