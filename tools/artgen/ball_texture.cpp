#include "ball_texture.h"

#include <algorithm>
#include <cmath>

#include "exact_math.h"
#include "vec3.h"

namespace prism::artgen {
namespace {

// What a reflected ray sees, as a level 0 to 36: a dark floor that
// brightens towards the horizon, a glowing horizon band, a sky that deepens
// upwards with broad light and dark sweeps round it, a wide soft sun high on
// the left and a soft window on the right. The ball fills the screen in the
// first scene and shows each texel as a 4 x 4 block, so everything here is
// large and soft-edged: neighbouring texels differ by a level or two, and
// the blocks melt into gradients instead of showing as squares.
double Environment(Vec3 ray) {
  const double up = ray.y;
  double level;
  if (up < 0.0) {
    // Continuous with the sky at the horizon: no hard line for the
    // magnified texels to turn into a row of steps.
    level = 4.0 + 27.0 * exact::Exp(up * 5.0);
  } else {
    const double from_horizon = 1.0 - up;
    level = 14.0 + 9.0 * from_horizon * from_horizon * from_horizon + 8.0 * exact::Exp(-up * 6.0);
    // Sweeps of lighter and darker sky, five round the horizon.
    const double around = exact::Atan2(ray.x, ray.z);
    level += 4.0 * exact::Sin(5.0 * around + 2.5 * up) * SmoothStep(0.0, 0.35, up) * (1.0 - SmoothStep(0.55, 0.9, up));
  }
  // Behind the painter's back: a dim wall, so the ball's rim stays lit.
  level += 3.0 * SmoothStep(0.3, 0.9, ray.z);
  const Vec3 sun = Normalize({-0.5, 0.55, 0.67});
  const double facing = std::max(0.0, Dot(ray, sun));
  level += 12.0 * exact::Pow(facing, 24.0) + 6.0 * exact::Pow(facing, 5.0);
  const Vec3 window = Normalize({0.75, 0.25, 0.6});
  level += 7.0 * SmoothStep(0.78, 0.97, Dot(ray, window));
  return level;
}

}  // namespace

BallTexture BuildBallTexture() {
  BallTexture texture{};
  constexpr double kHalf = kBallTextureSize / 2.0;
  for (int row = 0; row < kBallTextureSize; ++row) {
    for (int column = 0; column < kBallTextureSize; ++column) {
      // The renderer reaches at most 124 of 128 texels from the centre, so
      // the ball's rim sits just inside the texture's edge.
      double nx = (column + 0.5 - kHalf) / (kHalf * 124.0 / 128.0);
      double ny = (kHalf - row - 0.5) / (kHalf * 124.0 / 128.0);
      const double reach = exact::Hypot(nx, ny);
      // Corners beyond the rim are never sampled; they repeat the rim so
      // that magnified texels next to it blend with their own kind.
      if (reach > 0.999) {
        nx *= 0.999 / reach;
        ny *= 0.999 / reach;
      }
      const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
      // The viewer looks along -z; the ray reflects about the normal.
      const Vec3 reflected{2.0 * nz * nx, 2.0 * nz * ny, 2.0 * nz * nz - 1.0};
      const double level = Environment(reflected);
      texture[static_cast<std::size_t>(row * kBallTextureSize + column)] =
          static_cast<std::uint8_t>(std::clamp(std::lround(level), 0L, static_cast<long>(kBallTextureMax)));
    }
  }
  return texture;
}

}  // namespace prism::artgen
