#pragma once
// The ball of the first scene: a closed sphere of radius 1,000 with 20
// segments by 11 rings and a vertex at each pole (222 vertices, 440 faces).

#include "object3d.h"

namespace prism::artgen {

inline constexpr int kBallSegments = 20;
inline constexpr int kBallRings = 11;
inline constexpr double kBallRadius = 1'000.0;

Object3D BuildBallObject();

}  // namespace prism::artgen
