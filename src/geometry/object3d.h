#pragma once
// The mesh format: vertex and face counts, the vertices, one normal per
// vertex, three 1-based corners per face; every field a little-endian 16-bit
// word, each kind in its own array.

#include <cstdint>
#include <optional>
#include <span>

namespace prism::geometry {

// The working arrays are sized for the largest mesh the program was built
// for; the counts are even because the arrays are moved four bytes at a time.
inline constexpr std::uint16_t kMaxObjectVertices = 998;
inline constexpr std::uint16_t kMaxObjectFaces = 1'698;
inline constexpr std::uint32_t kObject3DHeaderBytes = 4;
inline constexpr std::uint32_t kBytesPerVertexRecord = 6;

// A checked view of an Object3D record: every count within its bound, every
// corner naming a vertex, the bytes long enough for all of it.
class Object3D {
 public:
  std::uint16_t vertex_count() const { return vertex_count_; }
  std::uint16_t face_count() const { return face_count_; }

  // The nV vertex records (x, y, z), as TransformVertices reads them.
  std::span<const std::uint8_t> vertex_records() const;
  // 0-based vertex i, 0-based face f, corner 0 to 2 (its value is 1-based).
  // Here in the header, so that the loops that copy whole arrays of them
  // every draw run without a call per word.
  // The normal arrays follow the vertices, x, then y, then z, nV words each.
  std::int16_t NormalX(std::uint16_t i) const {
    return static_cast<std::int16_t>(Word(kObject3DHeaderBytes + 6u * vertex_count_ + 2u * i));
  }
  std::int16_t NormalY(std::uint16_t i) const {
    return static_cast<std::int16_t>(Word(kObject3DHeaderBytes + 8u * vertex_count_ + 2u * i));
  }
  std::int16_t NormalZ(std::uint16_t i) const {
    return static_cast<std::int16_t>(Word(kObject3DHeaderBytes + 10u * vertex_count_ + 2u * i));
  }
  // The corner arrays follow the normals: all first corners, all second, all
  // third.
  std::uint16_t Corner(std::uint16_t f, int corner) const {
    const std::uint32_t array_start = kObject3DHeaderBytes + 12u * vertex_count_ + 2u * face_count_ * corner;
    return Word(array_start + 2u * f);
  }

  // The bytes of normal array 0 to 2 (x, y, z) and of corner array 0 to 2,
  // nV and nF little-endian words.
  std::span<const std::uint8_t> NormalBytes(int axis) const {
    return bytes_.subspan(kObject3DHeaderBytes + (6u + 2u * static_cast<std::uint32_t>(axis)) * vertex_count_,
                          2u * vertex_count_);
  }
  std::span<const std::uint8_t> CornerBytes(int corner) const {
    return bytes_.subspan(kObject3DHeaderBytes + 12u * vertex_count_ + 2u * face_count_ * corner, 2u * face_count_);
  }

  static std::uint32_t RecordBytes(std::uint16_t vertex_count, std::uint16_t face_count);

 private:
  friend std::optional<Object3D> ReadObject3D(std::span<const std::uint8_t> bytes);
  std::uint16_t Word(std::uint32_t offset) const {
    return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
  }

  std::span<const std::uint8_t> bytes_;
  std::uint16_t vertex_count_ = 0;
  std::uint16_t face_count_ = 0;
};

// Nothing when the record is not a well-formed Object3D; a bad mesh is then
// simply not drawn.
std::optional<Object3D> ReadObject3D(std::span<const std::uint8_t> bytes);

// Word i of a little-endian array of signed 16-bit values.
std::int16_t ReadInt16(std::span<const std::uint8_t> bytes, std::uint32_t index);

}  // namespace prism::geometry
