#pragma once
// Meshes made in test code, in the Object3D layout: a small builder, a
// sphere of radius 1,000 with the ball's counts, and a flat three-armed body
// of about the flat object's size. Shared by the geometry tests and the
// geometry benchmarks.

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/segment.h"

namespace prism::geometry::test {

struct MeshVertex {
  std::int16_t x, y, z;
  std::int16_t nx, ny, nz;
};

// 1-based corners, as the format stores them.
struct MeshFace {
  std::uint16_t a, b, c;
};

struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<MeshFace> faces;
};

inline void PutWord(std::vector<std::uint8_t>& out, std::int32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// The record exactly as stored: counts, vertices, the three normal arrays,
// the three corner arrays.
inline std::vector<std::uint8_t> EncodeObject(const Mesh& mesh) {
  std::vector<std::uint8_t> out;
  PutWord(out, static_cast<std::int32_t>(mesh.vertices.size()));
  PutWord(out, static_cast<std::int32_t>(mesh.faces.size()));
  for (const auto& v : mesh.vertices) {
    PutWord(out, v.x);
    PutWord(out, v.y);
    PutWord(out, v.z);
  }
  for (const auto& v : mesh.vertices) PutWord(out, v.nx);
  for (const auto& v : mesh.vertices) PutWord(out, v.ny);
  for (const auto& v : mesh.vertices) PutWord(out, v.nz);
  for (const auto& f : mesh.faces) PutWord(out, f.a);
  for (const auto& f : mesh.faces) PutWord(out, f.b);
  for (const auto& f : mesh.faces) PutWord(out, f.c);
  return out;
}

struct Vec3 {
  double x, y, z;
};
inline Vec3 Minus(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A closed surface over a latitude-longitude grid: two poles on the y axis
// and `rings` rings of `segments` vertices, position(theta, phi) with theta
// from the north pole. Faces are wound counter-clockwise seen from outside
// (right-handed), so that the back-face test keeps the faces toward the
// viewer. Normals are the normalised sums of the adjacent face normals,
// length 125.
template <typename Position>
Mesh MakeLatitudeMesh(int segments, int rings, Position position) {
  std::vector<Vec3> points;
  points.push_back(position(0.0, 0.0));
  for (int r = 1; r <= rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      points.push_back(position(std::numbers::pi * r / (rings + 1), 2.0 * std::numbers::pi * s / segments));
    }
  }
  points.push_back(position(std::numbers::pi, 0.0));
  const auto ring_vertex = [&](int r, int s) {  // 1-based
    return static_cast<std::uint16_t>(2 + (r - 1) * segments + (s % segments));
  };
  const std::uint16_t north = 1;
  const auto south = static_cast<std::uint16_t>(points.size());
  Mesh mesh;
  std::vector<MeshFace> faces;
  for (int s = 0; s < segments; ++s) {
    faces.push_back({north, ring_vertex(1, s), ring_vertex(1, s + 1)});
    for (int r = 1; r < rings; ++r) {
      faces.push_back({ring_vertex(r, s), ring_vertex(r + 1, s), ring_vertex(r + 1, s + 1)});
      faces.push_back({ring_vertex(r, s), ring_vertex(r + 1, s + 1), ring_vertex(r, s + 1)});
    }
    faces.push_back({ring_vertex(rings, s), south, ring_vertex(rings, s + 1)});
  }
  std::vector<Vec3> normal_sum(points.size(), Vec3{0, 0, 0});
  for (auto& f : faces) {
    const Vec3 a = points[f.a - 1], b = points[f.b - 1], c = points[f.c - 1];
    Vec3 n = Cross(Minus(b, a), Minus(c, a));
    const Vec3 centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
    if (Dot(n, centre) < 0) {
      std::swap(f.b, f.c);
      n = {-n.x, -n.y, -n.z};
    }
    for (std::uint16_t v : {f.a, f.b, f.c}) {
      normal_sum[v - 1] = {normal_sum[v - 1].x + n.x, normal_sum[v - 1].y + n.y, normal_sum[v - 1].z + n.z};
    }
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vec3 n = normal_sum[i];
    const double length = std::sqrt(Dot(n, n));
    const auto word = [](double value) { return static_cast<std::int16_t>(std::lround(value)); };
    mesh.vertices.push_back({word(points[i].x), word(points[i].y), word(points[i].z), word(125 * n.x / length),
                             word(125 * n.y / length), word(125 * n.z / length)});
  }
  mesh.faces = faces;
  return mesh;
}

// 20 segments by 11 rings and two poles: 222 vertices and 440 faces, as the
// ball has.
inline Mesh MakeSphere(double radius = 1'000.0) {
  return MakeLatitudeMesh(20, 11, [radius](double theta, double phi) {
    return Vec3{radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta),
                radius * std::sin(theta) * std::sin(phi)};
  });
}

// A flat body with three long arms, about 96 thick and up to about 1,900
// across: 542 vertices and 1,080 faces, close to the flat object's 540 and
// 1,076.
inline Mesh MakeFlatBody() {
  return MakeLatitudeMesh(36, 15, [](double theta, double phi) {
    const double reach = 650.0 * (1.0 + 0.75 * std::cos(3.0 * phi));
    return Vec3{reach * std::sin(theta) * std::cos(phi), 96.0 * std::cos(theta),
                reach * std::sin(theta) * std::sin(phi)};
  });
}

// A texture whose every texel is non-zero, so that a drawn pixel can be told
// from the cleared background: 1 + (u + 16) div 32 + 9 x ((v + 16) div 32),
// cells of 32 texels centred on multiples of 32.
inline void FillCellTexture(platform::Segment& texture) {
  for (std::uint32_t v = 0; v < 256; ++v) {
    for (std::uint32_t u = 0; u < 256; ++u) {
      texture[static_cast<std::uint16_t>(u + 256 * v)] = static_cast<std::uint8_t>(1 + (u + 16) / 32 + 9 * ((v + 16) / 32));
    }
  }
}

inline std::uint8_t CellTexel(int u, int v) { return static_cast<std::uint8_t>(1 + (u + 16) / 32 + 9 * ((v + 16) / 32)); }

}  // namespace prism::geometry::test
