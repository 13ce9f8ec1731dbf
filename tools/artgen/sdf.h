#pragma once
// Signed distance shapes and their smooth combinations, the vocabulary in
// which the portrait's sitter is modelled. Distances are in centimetres of
// the sitter (negative inside).

#include <algorithm>
#include <cmath>

#include "vec3.h"

namespace prism::artgen::sdf {

inline double Sphere(Vec3 p, double r) { return Length(p) - r; }

// A close bound for an ellipsoid's distance (exact on its surface, good
// enough nearby for marching with a safety factor).
inline double Ellipsoid(Vec3 p, Vec3 r) {
  const double k0 = Length(p / r);
  const double k1 = Length(p / (r * r));
  return k1 > 0.0 ? k0 * (k0 - 1.0) / k1 : -std::min(r.x, std::min(r.y, r.z));
}

inline double Capsule(Vec3 p, Vec3 a, Vec3 b, double r) {
  const Vec3 pa = p - a;
  const Vec3 ba = b - a;
  const double h = Clamp01(Dot(pa, ba) / Dot(ba, ba));
  return Length(pa - ba * h) - r;
}

// A capsule whose radius changes from ra at a to rb at b.
inline double RoundCone(Vec3 p, Vec3 a, Vec3 b, double ra, double rb) {
  const Vec3 pa = p - a;
  const Vec3 ba = b - a;
  const double h = Clamp01(Dot(pa, ba) / Dot(ba, ba));
  return Length(pa - ba * h) - Lerp(ra, rb, h);
}

// Polynomial smooth minimum: the union of two shapes with a fillet of
// about k between them.
inline double SmoothUnion(double a, double b, double k) {
  const double h = std::max(k - std::fabs(a - b), 0.0) / k;
  return std::min(a, b) - h * h * k * 0.25;
}

inline double SmoothSubtract(double from, double cut, double k) { return -SmoothUnion(-from, cut, k); }

inline double SmoothIntersect(double a, double b, double k) { return -SmoothUnion(-a, -b, k); }

}  // namespace prism::artgen::sdf
