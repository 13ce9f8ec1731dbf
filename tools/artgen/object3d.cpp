/*
 * Builds meshes in the stored integer form and converts them to and from bytes. The first
 * MakeObject derives normals from the faces and passes them to the second, which rounds, scales
 * and renumbers. SerializeObject and ParseObject walk the same layout in the same order, so a
 * change to one needs the matching change in the other and in ObjectRecordSize.
 */
#include "object3d.h"

#include <cmath>
#include <limits>

namespace prism::artgen {
namespace {

std::int16_t RoundToModelUnits(double v) {
  const double rounded = std::round(v);
  constexpr double kLow = std::numeric_limits<std::int16_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int16_t>::max();
  // Clamped before the cast, because converting a double outside the 16-bit range is undefined;
  // 40000 becomes 32767.
  return static_cast<std::int16_t>(rounded < kLow ? kLow : (rounded > kHigh ? kHigh : rounded));
}

ObjectVertex ToVertex(Vec3 v) { return {RoundToModelUnits(v.x), RoundToModelUnits(v.y), RoundToModelUnits(v.z)}; }

// Low byte first. Negative coordinates arrive here as two's complement, so -2 is stored as FEh
// FFh, and the cast back to signed after GetWord restores it.
void PutWord(std::vector<std::uint8_t>& out, std::uint16_t word) {
  out.push_back(static_cast<std::uint8_t>(word & 0xFFu));
  out.push_back(static_cast<std::uint8_t>(word >> 8));
}

std::uint16_t GetWord(const std::uint8_t* bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

Object3D MakeObject(const std::vector<Vec3>& positions, const std::vector<std::array<int, 3>>& faces) {
  std::vector<Vec3> normals(positions.size());
  for (const auto& face : faces) {
    const Vec3 a = positions[static_cast<std::size_t>(face[0])];
    const Vec3 b = positions[static_cast<std::size_t>(face[1])];
    const Vec3 c = positions[static_cast<std::size_t>(face[2])];
    // The cross product's length is twice the face's area: weighting by it
    // lets big faces dominate the shading of the corners they share.
    const Vec3 n = Cross(b - a, c - a);
    // Corners are shared by index: two vertices at the same position but with different indices
    // keep separate normals, which leaves a hard edge between their faces.
    for (int corner : face) normals[static_cast<std::size_t>(corner)] = normals[static_cast<std::size_t>(corner)] + n;
  }
  return MakeObject(positions, normals, faces);
}

// Entry i of the normals belongs to position i, so there must be at least as many normals as
// positions. Vertex order is kept, which is what lets the face indices carry over with only 1
// added.
Object3D MakeObject(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals,
                    const std::vector<std::array<int, 3>>& faces) {
  Object3D object;
  object.vertices.reserve(positions.size());
  object.normals.reserve(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    object.vertices.push_back(ToVertex(positions[i]));
    object.normals.push_back(ToVertex(Normalize(normals[i]) * kObjectNormalLength));
  }
  object.faces.reserve(faces.size());
  for (const auto& face : faces) {
    object.faces.push_back({static_cast<std::uint16_t>(face[0] + 1), static_cast<std::uint16_t>(face[1] + 1),
                            static_cast<std::uint16_t>(face[2] + 1)});
  }
  return object;
}

std::size_t ObjectRecordSize(const Object3D& object) {
  // Each vertex takes 6 bytes of position and 6 of normal, each face three words. A single
  // triangle makes 4 + 36 + 6 = 46 bytes.
  return 4 + 12 * object.vertices.size() + 6 * object.faces.size();
}

std::vector<std::uint8_t> SerializeObject(const Object3D& object) {
  std::vector<std::uint8_t> out;
  out.reserve(ObjectRecordSize(object));
  PutWord(out, static_cast<std::uint16_t>(object.vertices.size()));
  PutWord(out, static_cast<std::uint16_t>(object.faces.size()));
  for (const ObjectVertex& v : object.vertices) {
    PutWord(out, static_cast<std::uint16_t>(v.x));
    PutWord(out, static_cast<std::uint16_t>(v.y));
    PutWord(out, static_cast<std::uint16_t>(v.z));
  }
  // Positions are stored as x, y, z per vertex, but normals and face corners go out one component
  // at a time: all x, then all y, then all z. The header holds no count for normals, so there must
  // be one per vertex.
  for (const ObjectVertex& n : object.normals) PutWord(out, static_cast<std::uint16_t>(n.x));
  for (const ObjectVertex& n : object.normals) PutWord(out, static_cast<std::uint16_t>(n.y));
  for (const ObjectVertex& n : object.normals) PutWord(out, static_cast<std::uint16_t>(n.z));
  for (const ObjectFace& f : object.faces) PutWord(out, f.a);
  for (const ObjectFace& f : object.faces) PutWord(out, f.b);
  for (const ObjectFace& f : object.faces) PutWord(out, f.c);
  return out;
}

bool ParseObject(const std::uint8_t* bytes, std::size_t size, Object3D& object) {
  if (size < 4) return false;
  const std::size_t vertex_count = GetWord(bytes, 0);
  const std::size_t face_count = GetWord(bytes, 2);
  if (vertex_count > kMaxObjectVertices || face_count > kMaxObjectFaces) return false;
  // Checked before any record data is read, so the loops below need no bounds tests. Bytes beyond
  // the computed size are accepted and ignored.
  if (size < 4 + 12 * vertex_count + 6 * face_count) return false;
  object = Object3D{};
  object.vertices.resize(vertex_count);
  object.normals.resize(vertex_count);
  object.faces.resize(face_count);
  // The offset runs on from one block to the next, so these loops must stay in storage order.
  std::size_t at = 4;
  for (ObjectVertex& v : object.vertices) {
    v.x = static_cast<std::int16_t>(GetWord(bytes, at));
    v.y = static_cast<std::int16_t>(GetWord(bytes, at + 2));
    v.z = static_cast<std::int16_t>(GetWord(bytes, at + 4));
    at += 6;
  }
  for (ObjectVertex& n : object.normals) { n.x = static_cast<std::int16_t>(GetWord(bytes, at)); at += 2; }
  for (ObjectVertex& n : object.normals) { n.y = static_cast<std::int16_t>(GetWord(bytes, at)); at += 2; }
  for (ObjectVertex& n : object.normals) { n.z = static_cast<std::int16_t>(GetWord(bytes, at)); at += 2; }
  for (ObjectFace& f : object.faces) { f.a = GetWord(bytes, at); at += 2; }
  for (ObjectFace& f : object.faces) { f.b = GetWord(bytes, at); at += 2; }
  for (ObjectFace& f : object.faces) { f.c = GetWord(bytes, at); at += 2; }
  for (const ObjectFace& f : object.faces) {
    for (std::uint16_t corner : {f.a, f.b, f.c}) {
      // Corners are 1-based: 0 names no vertex, while a corner equal to the vertex count names the
      // last. On this failure the object has already been overwritten, so the caller must not rely
      // on its old contents.
      if (corner == 0 || corner > vertex_count) return false;
    }
  }
  return true;
}

}  // namespace prism::artgen
