#include "geometry/object3d.h"

namespace prism::geometry {

namespace {
constexpr std::uint32_t kWordBytes = 2;
}  // namespace

std::int16_t ReadInt16(std::span<const std::uint8_t> bytes, std::uint32_t index) {
  const std::uint32_t at = index * kWordBytes;
  return static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t Object3D::RecordBytes(std::uint16_t vertex_count, std::uint16_t face_count) {
  return kObject3DHeaderBytes + 12u * vertex_count + 6u * face_count;
}

std::uint16_t Object3D::Word(std::uint32_t offset) const {
  return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
}

std::span<const std::uint8_t> Object3D::vertex_records() const {
  return bytes_.subspan(kObject3DHeaderBytes, kBytesPerVertexRecord * vertex_count_);
}

// The normal arrays follow the vertices, x, then y, then z, nV words each.
std::int16_t Object3D::NormalX(std::uint16_t i) const {
  return static_cast<std::int16_t>(Word(kObject3DHeaderBytes + 6u * vertex_count_ + 2u * i));
}
std::int16_t Object3D::NormalY(std::uint16_t i) const {
  return static_cast<std::int16_t>(Word(kObject3DHeaderBytes + 8u * vertex_count_ + 2u * i));
}
std::int16_t Object3D::NormalZ(std::uint16_t i) const {
  return static_cast<std::int16_t>(Word(kObject3DHeaderBytes + 10u * vertex_count_ + 2u * i));
}

// The corner arrays follow the normals: all first corners, all second, all
// third.
std::uint16_t Object3D::Corner(std::uint16_t f, int corner) const {
  const std::uint32_t array_start = kObject3DHeaderBytes + 12u * vertex_count_ + 2u * face_count_ * corner;
  return Word(array_start + 2u * f);
}

std::optional<Object3D> ReadObject3D(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kObject3DHeaderBytes) return std::nullopt;
  Object3D object;
  object.bytes_ = bytes;
  object.vertex_count_ = object.Word(0);
  object.face_count_ = object.Word(2);
  const std::uint16_t nv = object.vertex_count_;
  const std::uint16_t nf = object.face_count_;
  if (nv > kMaxObjectVertices || nf > kMaxObjectFaces) return std::nullopt;
  // An odd count would lose its last entry in the four-byte moves.
  if (nv % 2 != 0 || nf % 2 != 0) return std::nullopt;
  if (bytes.size() < Object3D::RecordBytes(nv, nf)) return std::nullopt;
  for (std::uint16_t f = 0; f < nf; ++f) {
    for (int corner = 0; corner < 3; ++corner) {
      const std::uint16_t vertex = object.Corner(f, corner);
      if (vertex < 1 || vertex > nv) return std::nullopt;
    }
  }
  object.bytes_ = bytes.first(Object3D::RecordBytes(nv, nf));
  return object;
}

}  // namespace prism::geometry
