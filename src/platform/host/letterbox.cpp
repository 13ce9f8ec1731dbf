#include "platform/host/letterbox.h"

#include <algorithm>

namespace prism::host {

Viewport FitFourByThree(int area_width, int area_height) {
  Viewport v;
  area_width = std::max(area_width, 0);
  area_height = std::max(area_height, 0);
  // Wider than 4:3: bars left and right; otherwise above and below. Sizes
  // round to the nearest pixel.
  if (static_cast<long long>(area_width) * 3 >= static_cast<long long>(area_height) * 4) {
    v.height = area_height;
    v.width = std::min(area_width, (area_height * 4 + 1) / 3);
  } else {
    v.width = area_width;
    v.height = std::min(area_height, (area_width * 3 + 2) / 4);
  }
  v.x = (area_width - v.width) / 2;
  v.y = (area_height - v.height) / 2;
  return v;
}

}  // namespace prism::host
