#pragma once
// The sines and cosines that scenes compute while they run: Round(k x sin(a))
// for a whole number of degrees a, in double precision.

#include <cstdint>

namespace prism::scenes {

// Round(amplitude x sin(degrees x pi / 180)), halves away from zero. The
// angle goes through the library's radians, so an exact tie in degrees
// need not be one after conversion: Round(115 x sin 30) is 57, because
// sin(pi / 6) comes out just below 0.5. Every scene uses this one rule so
// that such values never change between scenes or builds.
std::int16_t SceneSine(std::int16_t amplitude, std::int32_t degrees);
std::int16_t SceneCosine(std::int16_t amplitude, std::int32_t degrees);

}  // namespace prism::scenes
