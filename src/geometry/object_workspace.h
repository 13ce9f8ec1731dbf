#pragma once
// The object renderer's working state. It is global and reused by every call
// (the renderer is not reentrant): the corner and normal arrays of the object
// being drawn, its texture coordinates, the face keys and order, and the
// marker positions that a scene reads after DrawObject. Arrays are 1-based;
// entry 0 is never used.

#include <array>
#include <cstdint>

#include "geometry/object3d.h"

namespace prism::geometry {

struct ScreenVertex {
  std::int16_t sx, sy, depth;
};

// Vertices and faces of the object being drawn.
extern std::uint16_t WorkVertexCount;
extern std::uint16_t WorkFaceCount;
extern std::array<std::int16_t, kMaxObjectVertices + 1> WorkNormalX;
extern std::array<std::int16_t, kMaxObjectVertices + 1> WorkNormalY;
extern std::array<std::int16_t, kMaxObjectVertices + 1> WorkNormalZ;
extern std::array<std::uint16_t, kMaxObjectFaces + 1> WorkCornerA;
extern std::array<std::uint16_t, kMaxObjectFaces + 1> WorkCornerB;
extern std::array<std::uint16_t, kMaxObjectFaces + 1> WorkCornerC;

// Texture coordinates per vertex, normally 4 to 252.
extern std::array<std::int16_t, kMaxObjectVertices + 1> TextureU;
extern std::array<std::int16_t, kMaxObjectVertices + 1> TextureV;

// Summed corner depths and face numbers, sorted together by SortFaces.
extern std::array<std::int16_t, kMaxObjectFaces + 1> FaceKey;
extern std::array<std::uint16_t, kMaxObjectFaces + 1> FaceOrder;

// Screen positions of chosen vertices, written by DrawObject.
inline constexpr std::uint16_t kMarkerCount = 5;
extern std::array<std::int16_t, kMarkerCount + 1> MarkerX;
extern std::array<std::int16_t, kMarkerCount + 1> MarkerY;

// Step 1 of both drawing entry points: the counts, the normal arrays and the
// corner arrays of the object into the working arrays.
void LoadWorkArrays(const Object3D& object);

}  // namespace prism::geometry
