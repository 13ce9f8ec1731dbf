#pragma once
// Helpers for meshes made of closed rings of vertices: rings joined by a
// strip of triangles, a ring closed by a fan or by a single triangle, and
// faces turned to face a given outward side.

#include <array>
#include <functional>
#include <vector>

#include "vec3.h"

namespace prism::artgen {

using MeshFaces = std::vector<std::array<int, 3>>;

// A closed loop of vertex indices, in order round the loop.
struct VertexRing {
  std::vector<int> indices;
};

// Joins two rings with |a| + |b| triangles, walking both loops once round
// from their first vertices. At each step the shorter of the two possible
// diagonals is taken: where one loop curves in while the other is sampled
// more coarsely, that keeps the strip from folding over itself.
void JoinRings(const std::vector<Vec3>& positions, const VertexRing& a, const VertexRing& b, MeshFaces& faces);

// Joins two rings of the same number of vertices, vertex k of one facing
// vertex k of the other: each quad between them is split along its shorter
// diagonal (2 |a| triangles).
void JoinMatchingRings(const std::vector<Vec3>& positions, const VertexRing& a, const VertexRing& b,
                       MeshFaces& faces);

// Closes a convex ring by itself (|ring| - 2 triangles), choosing among
// all triangulations the one whose smallest triangle is largest: where the
// ring's vertices crowd together, no triangle is made of three of them,
// which would be flat once the positions are rounded to whole units.
void CloseConvexRing(const std::vector<Vec3>& positions, const VertexRing& ring, MeshFaces& faces);

// Closes a ring around a single apex vertex (|ring| triangles).
void CloseRingWithApex(const VertexRing& ring, int apex, MeshFaces& faces);

// Swaps the last two corners of every face whose normal (b - a) x (c - a)
// points against outward(face centre).
void OrientFaces(const std::vector<Vec3>& positions, MeshFaces& faces, std::size_t first_face,
                 const std::function<Vec3(Vec3)>& outward);

}  // namespace prism::artgen
