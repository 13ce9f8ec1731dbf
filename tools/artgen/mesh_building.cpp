/*
 * Builds strips, fans and caps from vertex rings by appending index triples to a face list,
 * leaving the positions unchanged. The joining and closing functions emit corners in ring order,
 * so the direction of the rings decides which way the faces point. OrientFaces can then run over
 * the newly added range to settle that against an outward direction.
 */
#include "mesh_building.h"

namespace prism::artgen {

void JoinRings(const std::vector<Vec3>& positions, const VertexRing& a, const VertexRing& b, MeshFaces& faces) {
  const std::size_t na = a.indices.size();
  const std::size_t nb = b.indices.size();
  auto at = [&](const VertexRing& ring, std::size_t k) {
    return positions[static_cast<std::size_t>(ring.indices[k % ring.indices.size()])];
  };
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < na || j < nb) {
    // A finished loop cannot advance, so the other takes the remaining steps. Each step uses up
    // one edge: rings of 3 and 2 give 5 triangles.
    bool step_a = j == nb;
    if (i < na && j < nb) step_a = Length(at(a, i + 1) - at(b, j)) <= Length(at(a, i) - at(b, j + 1));
    if (step_a) {
      faces.push_back({a.indices[i], a.indices[(i + 1) % na], b.indices[j % nb]});
      ++i;
    } else {
      faces.push_back({a.indices[i % na], b.indices[(j + 1) % nb], b.indices[j]});
      ++j;
    }
  }
}

void JoinMatchingRings(const std::vector<Vec3>& positions, const VertexRing& a, const VertexRing& b,
                       MeshFaces& faces) {
  // The count comes from a, so b needs at least as many indices. Equal diagonals choose a0 to b1.
  const std::size_t n = a.indices.size();
  for (std::size_t k = 0; k < n; ++k) {
    const int a0 = a.indices[k];
    const int a1 = a.indices[(k + 1) % n];
    const int b0 = b.indices[k];
    const int b1 = b.indices[(k + 1) % n];
    const auto p = [&](int v) { return positions[static_cast<std::size_t>(v)]; };
    if (Length(p(a0) - p(b1)) <= Length(p(a1) - p(b0))) {
      faces.push_back({a0, a1, b1});
      faces.push_back({a0, b1, b0});
    } else {
      faces.push_back({a0, a1, b0});
      faces.push_back({a1, b1, b0});
    }
  }
}

void CloseConvexRing(const std::vector<Vec3>& positions, const VertexRing& ring, MeshFaces& faces) {
  const std::size_t n = ring.indices.size();
  auto p = [&](std::size_t k) { return positions[static_cast<std::size_t>(ring.indices[k])]; };
  auto area = [&](std::size_t a, std::size_t b, std::size_t c) { return Length(Cross(p(b) - p(a), p(c) - p(a))); };
  // best[i][j]: the largest smallest area over triangulations of the
  // polygon i, i+1, ..., j; split[i][j] the apex that achieves it.
  std::vector<std::vector<double>> best(n, std::vector<double>(n, 0.0));
  std::vector<std::vector<std::size_t>> split(n, std::vector<std::size_t>(n, 0));
  for (std::size_t span = 2; span < n; ++span) {
    for (std::size_t i = 0; i + span < n; ++i) {
      const std::size_t j = i + span;
      // Starting below zero lets even a zero-area triangle record an apex, which the walk below
      // relies on.
      best[i][j] = -1.0;
      for (std::size_t k = i + 1; k < j; ++k) {
        double worst = area(i, k, j);
        // A span of one is a bare edge without a triangle, so its stored 0 must not count as a
        // smallest area.
        if (k - i >= 2) worst = std::min(worst, best[i][k]);
        if (j - k >= 2) worst = std::min(worst, best[k][j]);
        if (worst > best[i][j]) {
          best[i][j] = worst;
          split[i][j] = k;
        }
      }
    }
  }
  // Unfolds the recorded apexes from the whole ring, which must not be empty since n - 1 is
  // unsigned. For a square with split[0][3] = 2 it emits 0, 2, 3 and then 0, 1, 2.
  std::vector<std::pair<std::size_t, std::size_t>> pending{{0, n - 1}};
  while (!pending.empty()) {
    const auto [i, j] = pending.back();
    pending.pop_back();
    if (j - i < 2) continue;
    const std::size_t k = split[i][j];
    faces.push_back({ring.indices[i], ring.indices[k], ring.indices[j]});
    pending.push_back({i, k});
    pending.push_back({k, j});
  }
}

void CloseRingWithApex(const VertexRing& ring, int apex, MeshFaces& faces) {
  const std::size_t n = ring.indices.size();
  for (std::size_t i = 0; i < n; ++i) faces.push_back({apex, ring.indices[i], ring.indices[(i + 1) % n]});
}

void OrientFaces(const std::vector<Vec3>& positions, MeshFaces& faces, std::size_t first_face,
                 const std::function<Vec3(Vec3)>& outward) {
  for (std::size_t f = first_face; f < faces.size(); ++f) {
    auto& face = faces[f];
    const Vec3 a = positions[static_cast<std::size_t>(face[0])];
    const Vec3 b = positions[static_cast<std::size_t>(face[1])];
    const Vec3 c = positions[static_cast<std::size_t>(face[2])];
    const Vec3 centre = (a + b + c) / 3.0;
    // Only the sign matters, so outward need not return a unit vector. A product of exactly zero
    // leaves the face as it is.
    if (Dot(Cross(b - a, c - a), outward(centre)) < 0.0) std::swap(face[1], face[2]);
  }
}

}  // namespace prism::artgen
