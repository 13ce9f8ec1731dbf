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

std::span<const std::uint8_t> Object3D::vertex_records() const {
  return bytes_.subspan(kObject3DHeaderBytes, kBytesPerVertexRecord * vertex_count_);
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
