#include "portrait_sitter.h"

#include <cmath>

#include "exact_math.h"
#include "noise.h"
#include "sdf.h"

namespace prism::artgen {
namespace {

using sdf::Capsule;
using sdf::Ellipsoid;
using sdf::RoundCone;
using sdf::SmoothIntersect;
using sdf::SmoothSubtract;
using sdf::SmoothUnion;
using sdf::Sphere;

constexpr double kDegrees = kPi / 180.0;

// Features that come in pairs are modelled once, on the sitter's left (+x),
// and mirrored.
Vec3 Mirror(Vec3 p) { return {std::fabs(p.x), p.y, p.z}; }

// The eyes sit this far out from the middle of the face.
constexpr double kEyeSpacing = 2.95;
constexpr Vec3 kEyeCentre{kEyeSpacing, 0.25, 6.25};

}  // namespace

Sitter::Sitter()
    : head_origin_{1.3, 5.4, 0.0},
      head_yaw_(Turn::By(-42.0 * kDegrees)),
      head_pitch_(Turn::By(5.0 * kDegrees)),
      head_roll_(Turn::By(-4.0 * kDegrees)),
      body_origin_{2.0, 6.6, -1.0},
      body_yaw_(Turn::By(-52.0 * kDegrees)),
      camera_{0.0, 0.0, 150.0},
      bound_centre_{1.5, -8.0, -2.0},
      bound_radius_(34.0) {}

Vec3 Sitter::ToHead(Vec3 world) const {
  const Vec3 p = world - head_origin_;
  return head_roll_.Inverse().AboutZ(head_pitch_.Inverse().AboutX(head_yaw_.Inverse().AboutY(p)));
}

Vec3 Sitter::HeadDirectionToWorld(Vec3 head) const {
  return head_yaw_.AboutY(head_pitch_.AboutX(head_roll_.AboutZ(head)));
}

Vec3 Sitter::HeadToWorld(Vec3 head) const { return head_origin_ + HeadDirectionToWorld(head); }

Vec3 Sitter::ToBody(Vec3 world) const { return body_yaw_.Inverse().AboutY(world - body_origin_); }

Vec3 Sitter::EyeCentre(int eye) const { return {eye == 0 ? -kEyeCentre.x : kEyeCentre.x, kEyeCentre.y, kEyeCentre.z}; }

Vec3 Sitter::KnotCentre() { return {0.0, -3.0, -10.0}; }

double Sitter::FaceDistance(Vec3 h) const {
  const Vec3 m = Mirror(h);
  double d = Ellipsoid(h - Vec3{0.0, 1.4, -0.6}, {6.8, 8.4, 9.4});
  d = SmoothUnion(d, Ellipsoid(h - Vec3{0.0, -3.0, 2.5}, {5.15, 6.9, 6.0}), 3.0);
  d = SmoothUnion(d, Ellipsoid(h - Vec3{0.0, -5.3, 1.0}, {4.35, 4.0, 5.5}), 2.0);
  // Chin, a little forward of the jaw's curve.
  d = SmoothUnion(d, Ellipsoid(h - Vec3{0.0, -8.65, 6.1}, {2.0, 1.7, 2.1}), 1.8);
  // Forehead, brow and the bones of the cheeks carry the light.
  d = SmoothUnion(d, Ellipsoid(h - Vec3{0.0, 4.6, 5.0}, {5.5, 3.8, 3.7}), 2.0);
  d = SmoothUnion(d, Ellipsoid(h - Vec3{0.0, 2.1, 7.0}, {4.3, 1.3, 1.8}), 1.6);
  d = SmoothUnion(d, Ellipsoid(m - Vec3{4.3, -0.9, 4.8}, {2.3, 1.5, 2.1}), 1.5);
  d = SmoothUnion(d, Ellipsoid(m - Vec3{3.4, -3.0, 5.0}, {2.0, 1.9, 2.0}), 1.8);
  // The barrel of the mouth.
  d = SmoothUnion(d, Ellipsoid(h - Vec3{0.0, -5.9, 6.3}, {3.0, 2.5, 2.7}), 1.4);
  // Eye sockets and the hollows of the temples.
  d = SmoothSubtract(d, Ellipsoid(m - Vec3{kEyeSpacing, 0.35, 8.55}, {1.85, 1.1, 1.45}), 1.0);
  d = SmoothSubtract(d, Ellipsoid(m - Vec3{6.2, 1.8, 4.3}, {0.9, 1.5, 1.3}), 1.2);
  // Nose: bridge, tip and wings.
  d = SmoothUnion(d, RoundCone(h, {0.0, 1.1, 8.0}, {0.0, -2.9, 9.7}, 0.5, 0.78), 1.0);
  d = SmoothUnion(d, Sphere(h - Vec3{0.0, -3.2, 9.6}, 0.82), 0.6);
  d = SmoothUnion(d, Ellipsoid(m - Vec3{0.95, -3.65, 8.8}, {0.55, 0.5, 0.65}), 0.5);
  // Ears.
  const Vec3 ear = m - Vec3{7.0, -0.7, -0.7};
  static const Turn kEarTilt = Turn::By(0.2);
  double ear_d = Ellipsoid(kEarTilt.AboutX(ear), {0.75, 2.8, 1.65});
  ear_d = SmoothSubtract(ear_d, Ellipsoid(ear - Vec3{0.55, 0.1, 0.15}, {0.35, 1.9, 1.05}), 0.3);
  d = SmoothUnion(d, ear_d, 0.6);
  // Eyelids: caps of a sphere just larger than the eye, above and below the
  // opening.
  for (double side : {-1.0, 1.0}) {
    const Vec3 e = h - Vec3{side * kEyeCentre.x, kEyeCentre.y, kEyeCentre.z};
    const double lid_ball = Sphere(e, kEyeRadius + 0.14);
    const double upper = SmoothIntersect(lid_ball, 0.5 - e.y, 0.12);
    const double lower = SmoothIntersect(lid_ball, e.y + 0.7, 0.12);
    d = SmoothUnion(d, std::min(upper, lower), 0.35);
  }
  return d;
}

double Sitter::LipDistance(Vec3 head) const {
  // The corners turn up a little: the beginning of a smile.
  const Vec3 h{head.x, head.y - 0.06 * head.x * head.x, head.z};
  double d = Ellipsoid(h - Vec3{0.0, -5.8, 8.05}, {2.15, 0.58, 1.05});
  d = SmoothUnion(d, Ellipsoid(h - Vec3{0.0, -6.7, 7.85}, {1.9, 0.68, 1.0}), 0.45);
  // The line between the lips, soft at the corners.
  d = SmoothSubtract(d, Ellipsoid(h - Vec3{0.0, -6.22, 8.7}, {2.2, 0.06, 1.0}), 0.18);
  return d;
}

double Sitter::EyeDistance(Vec3 h) const {
  const Vec3 m = Mirror(h);
  return Sphere(m - kEyeCentre, kEyeRadius);
}

double Sitter::HairDistance(Vec3 h) const {
  const Vec3 m = Mirror(h);
  double d = Ellipsoid(h - Vec3{0.0, 2.5, -1.3}, {7.9, 9.3, 10.4});
  // Volume swept back over the tops of the ears.
  d = SmoothUnion(d, Ellipsoid(m - Vec3{5.7, 1.4, -1.4}, {2.9, 4.2, 5.8}), 2.2);
  // Parted in the middle, the hair swells to either side of the crown.
  d = SmoothUnion(d, Ellipsoid(m - Vec3{3.4, 7.4, 0.6}, {4.0, 3.0, 5.8}), 2.4);
  // The knot at the nape.
  const Vec3 knot = KnotCentre();
  d = SmoothUnion(d, Ellipsoid(h - knot, {3.9, 3.4, 3.2}), 1.6);
  // The hairline: hair only behind a slanting surface that leaves the
  // forehead and temples bare and comes down in front of the ear.
  const double hairline = (h.z - 1.02 * h.y - 3.2 - 0.03 * h.x * h.x) / 1.43;
  d = SmoothIntersect(d, hairline, 0.9);
  // Thinner towards the hairline, so that the hair runs into the skin
  // instead of ending in a cut edge; and tucked behind the ear.
  d += 0.7 * SmoothStep(-2.5, 0.0, hairline);
  d = SmoothSubtract(d, Ellipsoid(m - Vec3{7.1, -1.0, -0.5}, {1.6, 2.9, 2.0}), 0.7);
  // Locks: shallow grooves along the strands, which run from the hairline
  // round to the knot.
  // The strands' other pole lies in front of the face, off the hair, so
  // they seem combed back from the brow rather than spun from one point.
  const Vec3 axis = Normalize(knot - Vec3{0.0, 3.0, 16.0});
  const Vec3 from_axis = h - knot;
  const Vec3 radial = from_axis - axis * Dot(from_axis, axis);
  const Vec3 side = Normalize(Cross(axis, Vec3{1.0, 0.0, 0.0}));
  const double around = exact::Atan2(Dot(radial, side), radial.x);
  const double wobble = ValueNoise2(around * 2.0, Dot(from_axis, axis) * 0.2, 5) * 1.2;
  d += 0.035 * std::fabs(exact::Sin(around * 16.0 + wobble));
  return d * 0.85;
}

double Sitter::PearlDistance(Vec3 h) const {
  // Hangs from the lobe of the ear that faces the painter.
  const double drop = Ellipsoid(h - Vec3{7.2, -4.3, 0.0}, {0.5, 0.58, 0.5});
  const double hook = Capsule(h, {7.25, -3.35, -0.1}, {7.2, -3.8, 0.0}, 0.07);
  return std::min(drop, hook);
}

double Sitter::HeadDistance(Vec3 h, double body) const {
  // The jaw meets the neck in a soft fold, not a crease.
  double d = SmoothUnion(FaceDistance(h), body, 0.8);
  d = SmoothUnion(d, LipDistance(h), 0.3);
  d = std::min(d, EyeDistance(h));
  d = SmoothUnion(d, HairDistance(h), 0.5);
  d = std::min(d, PearlDistance(h));
  return d;
}

double Sitter::NecklineHeight(double x) {
  // A low, rounded neckline rising towards the shoulders.
  return -20.4 + 0.03 * x * x;
}

double Sitter::BodyDistance(Vec3 b) const {
  const Vec3 m = Mirror(b);
  // A slender neck rising from sloping shoulders.
  double d = RoundCone(b, {0.0, -5.0, -1.8}, {0.0, -15.5, -2.4}, 4.0, 4.9);
  d = SmoothUnion(d, Ellipsoid(b - Vec3{0.0, -29.0, -3.0}, {13.6, 10.5, 7.8}), 3.5);
  d = SmoothUnion(d, Capsule(m, {2.0, -14.0, -3.4}, {11.0, -19.2, -3.2}, 2.9), 3.5);
  d = SmoothUnion(d, Ellipsoid(m - Vec3{11.6, -21.0, -3.0}, {4.4, 3.9, 4.6}), 3.5);
  d = SmoothUnion(d, Ellipsoid(b - Vec3{0.0, -27.5, 0.5}, {10.5, 6.5, 5.6}), 4.0);
  // Upper arms, hanging from the shoulders out of the picture.
  d = SmoothUnion(d, RoundCone(m, {12.4, -21.0, -3.0}, {15.0, -42.0, -2.5}, 4.0, 4.4), 2.5);
  // Collarbones under the skin.
  d = SmoothUnion(d, Capsule(m, {1.4, -17.4, 1.3}, {7.4, -18.0, -0.2}, 0.5), 1.0);
  return d;
}

double Sitter::DressDistance(Vec3 b, double body_distance) const {
  // Cloth stands a little off the body, hangs in soft vertical folds and
  // stops at the neckline.
  const double folds = 0.22 * exact::Sin(b.x * 0.95 + 0.25 * b.y + 1.3 * ValueNoise2(b.x * 0.2, b.y * 0.15, 9));
  const double cloth = body_distance - 0.35 - folds * SmoothStep(-21.0, -30.0, b.y);
  return SmoothIntersect(cloth, b.y - NecklineHeight(b.x), 0.25);
}

double Sitter::ChemiseDistance(Vec3 b, double body_distance) const {
  // A gathered linen edge showing above the dress.
  const double band = std::fabs(b.y - NecklineHeight(b.x) - 0.35) - 0.5;
  const double around = exact::Atan2(b.z, b.x);
  const double gathers = 0.1 * exact::Sin(around * 47.0 + 3.0 * ValueNoise2(around * 6.0, b.y * 0.5, 13));
  return SmoothIntersect(body_distance - 0.5 - gathers, band, 0.2);
}

double Sitter::Distance(Vec3 world) const {
  const Vec3 h = ToHead(world);
  const Vec3 b = ToBody(world);
  const double body = BodyDistance(b);
  double d = std::min(body, DressDistance(b, body));
  d = std::min(d, ChemiseDistance(b, body));
  // The head's many shapes are only worth evaluating near it.
  // Every shape of the head lies within 15 cm of its origin.
  const double head_bound = Length(h) - 15.0;
  if (head_bound > d) return d;
  return std::min(d, HeadDistance(h, body));
}

double Sitter::LipShare(Vec3 world) const { return SmoothStep(0.3, 0.0, LipDistance(ToHead(world))); }

double Sitter::LashShare(Vec3 world) const {
  // The dark edge of the upper lid, where the lashes are.
  const Vec3 h = ToHead(world);
  const Vec3 m = Mirror(h);
  const Vec3 e = m - kEyeCentre;
  if (e.z < 0.2 || Length(e) > kEyeRadius + 0.35) return 0.0;
  return SmoothStep(0.22, 0.02, std::fabs(e.y - 0.44)) * SmoothStep(-1.25, -0.7, e.x) * SmoothStep(1.3, 0.8, e.x);
}

double Sitter::BrowShare(Vec3 world) const {
  // An arch over each eye, thickest near the nose and thinning outwards.
  const Vec3 m = Mirror(ToHead(world));
  if (m.z < 4.0) return 0.0;
  const double t = (m.x - 0.9) / 3.9;
  if (t < 0.0 || t > 1.0) return 0.0;
  const double arch = 1.62 + 0.45 * exact::Sin(kPi * exact::Pow(t, 0.8)) - 0.25 * t;
  const double half_width = 0.26 * (1.0 - 0.6 * t);
  const double edge = SmoothStep(0.0, 0.15, t) * SmoothStep(1.0, 0.85, t);
  return edge * SmoothStep(half_width + 0.12, half_width - 0.05, std::fabs(m.y - arch));
}

SitterMaterial Sitter::MaterialAt(Vec3 world) const {
  const Vec3 h = ToHead(world);
  const Vec3 b = ToBody(world);
  const double body = BodyDistance(b);
  const double dress = DressDistance(b, body);
  const double chemise = ChemiseDistance(b, body);
  const double face = FaceDistance(h);
  const double lips = LipDistance(h);
  const double eyes = EyeDistance(h);
  const double hair = HairDistance(h);
  const double pearl = PearlDistance(h);

  SitterMaterial material = SitterMaterial::kSkin;
  double best = std::min(body, face);
  auto consider = [&](double d, SitterMaterial m) {
    if (d < best) {
      best = d;
      material = m;
    }
  };
  consider(lips - 0.02, SitterMaterial::kLips);
  consider(hair - 0.05, SitterMaterial::kHair);
  consider(dress - 0.02, SitterMaterial::kDress);
  consider(chemise - 0.02, SitterMaterial::kChemise);
  consider(eyes, SitterMaterial::kEyeWhite);
  consider(pearl, SitterMaterial::kPearl);
  return material;
}

}  // namespace prism::artgen
