#include "flat_mesh.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "exact_math.h"
#include "mesh_building.h"

namespace prism::artgen {
namespace {

// The body's plan in the x-z plane: a hub from which three blades radiate,
// each with a full leading edge and a hollow trailing edge that meet in a
// point, which makes the body look as if it were spinning. Every ray from
// the centre leaves this shape exactly once (each edge runs steadily
// inwards in angle towards the point), so the rings below, which share
// straight rays from the centre, can never fold.
constexpr double kHubRadius = 440.0;
constexpr double kArmLength = 1'850.0;
constexpr double kArmRootHalfWidth = 330.0;
// The first arm points this way (radians in the x-z plane).
constexpr double kFirstArmAngle = 2.2;

// Vertices per arm on every ring: one on the arm's axis (its tip), one
// half-way to the next arm, and eight pairs between, so every arm is the
// same and symmetric. All rings share these rays from the centre; quads
// between two rays cannot fold, however narrow the arm.
constexpr int kRaysPerArm = 18;
// Each face has a convex inner ring round the hub and three rings growing
// from it to its rim; the rims are joined by a low side wall. The counts:
// 2 faces x 5 rings x 54 rays = 540 vertices; 2 x (52 + 4 x 108) + 108 =
// 1,076 faces.
constexpr std::array<double, 4> kRingSpread = {0.3, 0.55, 0.8, 1.0};
constexpr double kInnerRingRadius = 330.0;
// Half the height of the side wall round the rim.
constexpr double kRimHalfHeight = 12.0;

double SoftMax(double a, double b, double k) {
  // Smooth union of two inside-ness values: rounds the inner corners where
  // an arm meets the hub.
  const double h = std::clamp(0.5 + 0.5 * (a - b) / k, 0.0, 1.0);
  return b + (a - b) * h + k * h * (1.0 - h);
}

// Positive inside the plan, in model units (approximately a distance).
double PlanInside(double x, double z) {
  double inside = kHubRadius - exact::Hypot(x, z);
  for (int arm = 0; arm < kFlatArms; ++arm) {
    const double angle = kFirstArmAngle + 2.0 * kPi * arm / kFlatArms;
    const double along = x * exact::Cos(angle) + z * exact::Sin(angle);
    const double across = -x * exact::Sin(angle) + z * exact::Cos(angle);
    const double t = std::clamp(along / kArmLength, 0.0, 1.0);
    const double leading = kArmRootHalfWidth * exact::Pow(1.0 - t, 0.62);
    const double trailing = kArmRootHalfWidth * exact::Pow(1.0 - t, 1.7);
    const double edge = across >= 0.0 ? leading - across : trailing + across;
    // An arm grows out of the hub on one side only.
    const double arm_inside = std::min({edge, kArmLength - along, along + 100.0});
    inside = SoftMax(inside, arm_inside, 150.0);
  }
  return inside;
}

// Distance from the centre to the outline along the ray at this angle.
double OutlineRadius(double angle) {
  const double dx = exact::Cos(angle);
  const double dz = exact::Sin(angle);
  double inner = 0.0;
  double outer = 10.0;
  while (outer < 2.0 * kArmLength && PlanInside(outer * dx, outer * dz) > 0.0) {
    inner = outer;
    outer += 10.0;
  }
  for (int step = 0; step < 40; ++step) {
    const double mid = 0.5 * (inner + outer);
    (PlanInside(mid * dx, mid * dz) > 0.0 ? inner : outer) = mid;
  }
  return 0.5 * (inner + outer);
}

struct Outline {
  // Dense samples of the outline, one arm's sector from one arm pit to the
  // next, and the arc length up to each.
  std::vector<double> angle;
  std::vector<double> radius;
  std::vector<double> length;
};

// The sector of arm 0, from half-way to the previous arm to half-way to the
// next; the other arms are the same sector turned.
Outline TraceArmSector() {
  constexpr int kSamples = 4'000;
  Outline outline;
  for (int i = 0; i <= kSamples; ++i) {
    const double angle = kFirstArmAngle + kPi / kFlatArms * (2.0 * i / kSamples - 1.0);
    outline.angle.push_back(angle);
    outline.radius.push_back(OutlineRadius(angle));
  }
  outline.length.push_back(0.0);
  for (int i = 1; i <= kSamples; ++i) {
    const double x0 = outline.radius[i - 1] * exact::Cos(outline.angle[i - 1]);
    const double z0 = outline.radius[i - 1] * exact::Sin(outline.angle[i - 1]);
    const double x1 = outline.radius[i] * exact::Cos(outline.angle[i]);
    const double z1 = outline.radius[i] * exact::Sin(outline.angle[i]);
    outline.length.push_back(outline.length.back() + exact::Hypot(x1 - x0, z1 - z0));
  }
  return outline;
}

// The outline point at a fraction of the sector's arc length, in plan space.
void OutlinePoint(const Outline& outline, double fraction, double& x, double& z) {
  const double target = fraction * outline.length.back();
  const auto it = std::lower_bound(outline.length.begin(), outline.length.end(), target);
  const std::size_t hi = std::clamp<std::size_t>(static_cast<std::size_t>(it - outline.length.begin()), 1,
                                                 outline.length.size() - 1);
  const std::size_t lo = hi - 1;
  const double span = outline.length[hi] - outline.length[lo];
  const double t = span > 0.0 ? (target - outline.length[lo]) / span : 0.0;
  const double angle = outline.angle[lo] + (outline.angle[hi] - outline.angle[lo]) * t;
  const double radius = outline.radius[lo] + (outline.radius[hi] - outline.radius[lo]) * t;
  x = radius * exact::Cos(angle);
  z = radius * exact::Sin(angle);
}

// Half thickness from the inner ring (spread 0) to the rim (spread 1): a
// gently domed face that turns down into a bevel near the edge. The dome
// makes the light slide over the body as it turns; the bevel gives it a
// bright or dark outline.
double HalfThickness(double spread) {
  const double dome = 1.0 - 0.3 * spread * spread;
  const double bevel = std::sqrt(std::max(0.0, 1.0 - exact::Pow(spread, 6.0)));
  return kRimHalfHeight + (kFlatHalfThickness - kRimHalfHeight) * dome * bevel;
}

}  // namespace

Object3D BuildFlatObject() {
  const Outline outline = TraceArmSector();
  // The tip: the outline's farthest point from the centre.
  const auto tip_sample = static_cast<std::size_t>(
      std::max_element(outline.radius.begin(), outline.radius.end()) - outline.radius.begin());
  const double tip_fraction = outline.length[tip_sample] / outline.length.back();
  // The rays: from the arm pit before arm 0 (ray 0) to its tip (ray 9) and
  // on to the next arm pit, at equal arc lengths on either side of the
  // tip, turned for each arm.
  constexpr int kTipRay = kRaysPerArm / 2;
  std::vector<Vec3> rays;
  for (int arm = 0; arm < kFlatArms; ++arm) {
    const double turn = 2.0 * kPi * arm / kFlatArms;
    for (int k = 0; k < kRaysPerArm; ++k) {
      const double fraction = k <= kTipRay ? tip_fraction * k / kTipRay
                                           : tip_fraction + (1.0 - tip_fraction) * (k - kTipRay) / kTipRay;
      double x = 0.0;
      double z = 0.0;
      OutlinePoint(outline, fraction, x, z);
      rays.push_back({exact::Cos(turn) * x - exact::Sin(turn) * z, 0.0, exact::Sin(turn) * x + exact::Cos(turn) * z});
    }
  }

  std::vector<Vec3> positions;
  // One ring of a face: spread 0 is a circle round the hub, spread 1 the
  // outline; between, each ray's point moves out in proportion.
  auto build_ring = [&](double spread, double side) {
    VertexRing ring;
    for (const Vec3& outer : rays) {
      const double reach = exact::Hypot(outer.x, outer.z);
      const double radius = kInnerRingRadius + (reach - kInnerRingRadius) * spread;
      ring.indices.push_back(static_cast<int>(positions.size()));
      positions.push_back({outer.x / reach * radius, side * HalfThickness(spread), outer.z / reach * radius});
    }
    return ring;
  };

  MeshFaces faces;
  std::array<VertexRing, 2> rims;
  for (int s = 0; s < 2; ++s) {
    const double side = s == 0 ? 1.0 : -1.0;
    std::vector<VertexRing> rings{build_ring(0.0, side)};
    for (double spread : kRingSpread) rings.push_back(build_ring(spread, side));
    const std::size_t first_face = faces.size();
    CloseConvexRing(positions, rings[0], faces);
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) JoinMatchingRings(positions, rings[r], rings[r + 1], faces);
    OrientFaces(positions, faces, first_face, [side](Vec3) { return Vec3{0.0, side, 0.0}; });
    rims[static_cast<std::size_t>(s)] = rings.back();
  }
  // The side wall faces away from the centre.
  const std::size_t wall_first = faces.size();
  JoinMatchingRings(positions, rims[0], rims[1], faces);
  OrientFaces(positions, faces, wall_first, [](Vec3 centre) { return Vec3{centre.x, 0.0, centre.z}; });

  // Renumber so that the tips come last, arm by arm: the top rim's vertex
  // on the arm's axis (where the glow hangs), then the bottom rim's.
  std::vector<int> tips;
  for (int arm = 0; arm < kFlatArms; ++arm) {
    const auto ray = static_cast<std::size_t>(arm * kRaysPerArm + kTipRay);
    tips.push_back(rims[0].indices[ray]);
    tips.push_back(rims[1].indices[ray]);
  }
  std::vector<int> order;
  for (int v = 0; v < static_cast<int>(positions.size()); ++v) {
    if (std::find(tips.begin(), tips.end(), v) == tips.end()) order.push_back(v);
  }
  order.insert(order.end(), tips.begin(), tips.end());
  std::vector<int> new_index(positions.size());
  std::vector<Vec3> renumbered(positions.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    new_index[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    renumbered[i] = positions[static_cast<std::size_t>(order[i])];
  }
  for (auto& face : faces) {
    for (int& corner : face) corner = new_index[static_cast<std::size_t>(corner)];
  }
  return MakeObject(renumbered, faces);
}

}  // namespace prism::artgen
