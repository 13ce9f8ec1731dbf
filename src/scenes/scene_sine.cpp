#include "scenes/scene_sine.h"

#include <cmath>

namespace prism::scenes {

namespace {

double Radians(std::int32_t degrees) { return static_cast<double>(degrees) * M_PI / 180.0; }

// std::round rounds halves away from zero; every amplitude the scenes use
// keeps the result well inside 16 bits.
std::int16_t RoundToInt16(double value) { return static_cast<std::int16_t>(std::round(value)); }

}  // namespace

std::int16_t SceneSine(std::int16_t amplitude, std::int32_t degrees) {
  return RoundToInt16(static_cast<double>(amplitude) * std::sin(Radians(degrees)));
}

std::int16_t SceneCosine(std::int16_t amplitude, std::int32_t degrees) {
  return RoundToInt16(static_cast<double>(amplitude) * std::cos(Radians(degrees)));
}

}  // namespace prism::scenes
