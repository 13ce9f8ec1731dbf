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
  // The three corner arrays lie one after the other: every word of them
  // names a vertex from 1 to nV. Checked word by word without a branch, as
  // the meshes are checked at every draw.
  const std::uint8_t* corners = bytes.data() + kObject3DHeaderBytes + 12u * nv;
  const std::uint32_t corner_words = 3u * nf;
  std::uint16_t outside = 0;
  for (std::uint32_t i = 0; i < corner_words; ++i) {
    const auto vertex = static_cast<std::uint16_t>(corners[2 * i] | (corners[2 * i + 1] << 8));
    outside = static_cast<std::uint16_t>(outside | (static_cast<std::uint16_t>(vertex - 1) >= nv));
  }
  if (outside != 0) return std::nullopt;
  object.bytes_ = bytes.first(Object3D::RecordBytes(nv, nf));
  return object;
}

}  // namespace prism::geometry
