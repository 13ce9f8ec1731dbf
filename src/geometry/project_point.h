#pragma once
// Rotation of one point about three axes and its parallel projection to the
// screen, with the computed SinTable and CosTable.

#include <cstdint>
#include <span>

namespace prism::geometry {

struct ProjectedPoint {
  std::int16_t sx, sy, depth;
};

// a, b, c in whole degrees, 0 to 360. Positive x after rotation moves the
// point left on screen and positive y moves it up: the divisor is -256.
ProjectedPoint ProjectPoint(std::int16_t x, std::int16_t y, std::int16_t z, std::int16_t cx, std::int16_t cy,
                            std::uint16_t a, std::uint16_t b, std::uint16_t c, std::int16_t scale);

// ProjectPoint of each point (x[i], y[i], z[i]) at the same centre, angles
// and scale, its screen position to sx[i] and sy[i]: the angles are looked
// up once for all of them. Points past the shortest span are left alone.
void ProjectPoints(std::span<const std::int16_t> x, std::span<const std::int16_t> y, std::span<const std::int16_t> z,
                   std::int16_t cx, std::int16_t cy, std::uint16_t a, std::uint16_t b, std::uint16_t c,
                   std::int16_t scale, std::span<std::int16_t> sx, std::span<std::int16_t> sy);

}  // namespace prism::geometry
