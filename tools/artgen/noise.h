#pragma once
// Deterministic noise for the painted textures: an integer hash of lattice
// points and smooth value noise built on it. No global state and no seeding
// from the clock, so every run of the generator paints the same strokes.

#include <cstdint>

namespace prism::artgen {

// A well-mixed 32-bit hash of three lattice coordinates and a stream number.
std::uint32_t HashLattice(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t stream);

// Hash mapped to [0, 1).
double HashUnit(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t stream);

// Smooth value noise in [0, 1], quintic interpolation between lattice values.
double ValueNoise2(double x, double y, std::uint32_t stream);
double ValueNoise3(double x, double y, double z, std::uint32_t stream);

// Sum of octaves of ValueNoise3, normalised back to [0, 1].
double FractalNoise3(double x, double y, double z, int octaves, std::uint32_t stream);

}  // namespace prism::artgen
