#include "ball_mesh.h"

#include <cmath>

#include "exact_math.h"
#include "mesh_building.h"

namespace prism::artgen {

Object3D BuildBallObject() {
  std::vector<Vec3> positions;
  std::vector<VertexRing> rings;
  positions.push_back({0.0, kBallRadius, 0.0});
  for (int ring = 1; ring <= kBallRings; ++ring) {
    const double polar = kPi * ring / (kBallRings + 1);
    // Every other ring turns by half a segment, so the strips between rings
    // are even triangles and the outline stays round at every angle.
    const double stagger = (ring % 2) * 0.5;
    VertexRing loop;
    for (int segment = 0; segment < kBallSegments; ++segment) {
      const double along = (segment + stagger) / kBallSegments;
      const double azimuth = 2.0 * kPi * along;
      loop.indices.push_back(static_cast<int>(positions.size()));
      positions.push_back({kBallRadius * exact::Sin(polar) * exact::Cos(azimuth), kBallRadius * exact::Cos(polar),
                           kBallRadius * exact::Sin(polar) * exact::Sin(azimuth)});
    }
    rings.push_back(loop);
  }
  positions.push_back({0.0, -kBallRadius, 0.0});

  MeshFaces faces;
  CloseRingWithApex(rings.front(), 0, faces);
  for (std::size_t r = 0; r + 1 < rings.size(); ++r) JoinRings(positions, rings[r], rings[r + 1], faces);
  CloseRingWithApex(rings.back(), static_cast<int>(positions.size()) - 1, faces);
  OrientFaces(positions, faces, 0, [](Vec3 centre) { return centre; });

  // A sphere's normal is its radius direction: exact, rather than the
  // average of the flat faces around a vertex.
  return MakeObject(positions, positions, faces);
}

}  // namespace prism::artgen
