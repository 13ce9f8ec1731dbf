#pragma once
// A triangle mesh as the show stores it (the Object3D record): signed 16-bit
// vertices in model units, one normal of length about 125 per vertex, and
// faces as 1-based corner indices, wound so that the outward side turns
// counter-clockwise towards a viewer on the +z side.

#include <array>
#include <cstdint>
#include <vector>

#include "vec3.h"

namespace prism::artgen {

inline constexpr double kObjectNormalLength = 125.0;
// Both counts are moved in 4-byte units by the renderer, hence even.
inline constexpr std::size_t kMaxObjectVertices = 998;
inline constexpr std::size_t kMaxObjectFaces = 1'698;

struct ObjectVertex {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t z = 0;
};

struct ObjectFace {
  // 1-based, as stored.
  std::uint16_t a = 0;
  std::uint16_t b = 0;
  std::uint16_t c = 0;
};

struct Object3D {
  std::vector<ObjectVertex> vertices;
  std::vector<ObjectVertex> normals;
  std::vector<ObjectFace> faces;
};

// Rounds double-precision positions to model units and derives the vertex
// normals from the area-weighted normals of the faces around each vertex.
// Faces are 0-based here and turned 1-based in the result.
Object3D MakeObject(const std::vector<Vec3>& positions, const std::vector<std::array<int, 3>>& faces);

// Same, with normals given (any length; they are scaled to 125).
Object3D MakeObject(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals,
                    const std::vector<std::array<int, 3>>& faces);

// 4 + 12 nV + 6 nF bytes, little-endian, in storage order.
std::size_t ObjectRecordSize(const Object3D& object);
std::vector<std::uint8_t> SerializeObject(const Object3D& object);

// Reads a record back; false if the bytes are not a well-formed record.
bool ParseObject(const std::uint8_t* bytes, std::size_t size, Object3D& object);

}  // namespace prism::artgen
