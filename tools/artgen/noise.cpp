/*
 * Computes noise from its arguments alone. HashLattice scrambles integer points, HashUnit scales
 * the hash to a fraction, ValueNoise3 blends the eight lattice corners around a point, and
 * FractalNoise3 sums finer, weaker layers of that. A change to the hash therefore changes
 * everything built on it.
 */
#include "noise.h"

#include <cmath>

namespace prism::artgen {
namespace {

// Slope and curvature are zero at 0 and 1, so neighbouring cells join without a crease.
double Fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// A bare cast would truncate towards zero; -0.3 has to land in cell -1, leaving a fraction of 0.7.
std::int32_t FloorToInt(double v) { return static_cast<std::int32_t>(std::floor(v)); }

}  // namespace

std::uint32_t HashLattice(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t stream) {
  // Unsigned arithmetic on purpose: every product and sum wraps modulo 2^32.
  std::uint32_t h = stream * 0x9E3779B9u;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h = (h << 11) | (h >> 21);
  h ^= static_cast<std::uint32_t>(z) * 0x27D4EB2Fu;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

double HashUnit(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t stream) {
  return static_cast<double>(HashLattice(x, y, z, stream) >> 8) / 16'777'216.0;
}

// With z at 0 the upper layer gets weight zero, so this is a flat slice of the 3D noise.
double ValueNoise2(double x, double y, std::uint32_t stream) { return ValueNoise3(x, y, 0.0, stream); }

double ValueNoise3(double x, double y, double z, std::uint32_t stream) {
  const std::int32_t ix = FloorToInt(x);
  const std::int32_t iy = FloorToInt(y);
  const std::int32_t iz = FloorToInt(z);
  const double fx = Fade(x - ix);
  const double fy = Fade(y - iy);
  const double fz = Fade(z - iz);
  double layer[2];
  for (int dz = 0; dz < 2; ++dz) {
    const double v00 = HashUnit(ix, iy, iz + dz, stream);
    const double v10 = HashUnit(ix + 1, iy, iz + dz, stream);
    const double v01 = HashUnit(ix, iy + 1, iz + dz, stream);
    const double v11 = HashUnit(ix + 1, iy + 1, iz + dz, stream);
    const double a = v00 + (v10 - v00) * fx;
    const double b = v01 + (v11 - v01) * fx;
    layer[dz] = a + (b - a) * fy;
  }
  return layer[0] + (layer[1] - layer[0]) * fz;
}

double FractalNoise3(double x, double y, double z, int octaves, std::uint32_t stream) {
  double sum = 0.0;
  double weight = 1.0;
  double total = 0.0;
  for (int octave = 0; octave < octaves; ++octave) {
    // The stream offset gives each octave lattice values of its own.
    sum += weight * ValueNoise3(x, y, z, stream + static_cast<std::uint32_t>(octave) * 101u);
    total += weight;
    weight *= 0.5;
    x *= 2.03;
    y *= 2.03;
    z *= 2.03;
  }
  // Three octaves weigh 1 + 0.5 + 0.25 = 1.75. At least one octave is needed, or this is zero
  // divided by zero.
  return sum / total;
}

}  // namespace prism::artgen
