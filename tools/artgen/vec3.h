/*
 * Provides the vector, interpolation and rotation arithmetic on plain values. The functions take
 * their arguments by value and return new results, so they share no state and may be called in any
 * order. A Turn is built once from an angle and then applied to many points.
 */
#pragma once
// Small double-precision vector arithmetic for the generator's geometry and
// ray marching. Plain value type: everything here is pure and deterministic.

#include <algorithm>
#include <cmath>

#include "exact_math.h"

namespace prism::artgen {

struct Vec3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(double s, Vec3 a) { return a * s; }
// Multiplies component by component; Dot gives the scalar product.
inline Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline Vec3 operator/(Vec3 a, double s) { return {a.x / s, a.y / s, a.z / s}; }
inline Vec3 operator/(Vec3 a, Vec3 b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }

inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalize(Vec3 a) {
  const double length = Length(a);
  return length > 0.0 ? a / length : Vec3{0.0, 0.0, 0.0};
}
inline Vec3 Mix(Vec3 a, Vec3 b, double t) { return a + (b - a) * t; }

inline double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
// The edges must differ, since their difference is the divisor. Halfway between them the result is
// 0.5.
inline double SmoothStep(double edge0, double edge1, double v) {
  const double t = Clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3.0 - 2.0 * t);
}
// Not clamped: t outside 0 to 1 extrapolates.
inline double Lerp(double a, double b, double t) { return a + (b - a) * t; }

// A rotation by a fixed angle, its cosine and sine worked out once.
struct Turn {
  double c = 1.0;
  double s = 0.0;
  static Turn By(double radians) { return {exact::Cos(radians), exact::Sin(radians)}; }
  // Negating the sine alone reverses the angle.
  Turn Inverse() const { return {c, -s}; }
  // A positive quarter turn takes +z to +x here, +y to +z in AboutX, and +x to +y in AboutZ.
  Vec3 AboutY(Vec3 p) const { return {c * p.x + s * p.z, p.y, -s * p.x + c * p.z}; }
  Vec3 AboutX(Vec3 p) const { return {p.x, c * p.y - s * p.z, s * p.y + c * p.z}; }
  Vec3 AboutZ(Vec3 p) const { return {c * p.x - s * p.y, s * p.x + c * p.y, p.z}; }
};

inline constexpr double kPi = 3.14159265358979323846;

}  // namespace prism::artgen
