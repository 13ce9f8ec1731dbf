/*
 * Gives the mesh renderer's global arrays their storage and fills some of them from a checked
 * record. LoadWorkArrays sets both counts, then copies the normals and corners one entry up, so
 * that 1-based numbers index them directly. The texture coordinates, face keys, face order and
 * markers are filled by later steps of a draw.
 */
#include "geometry/object_workspace.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

namespace prism::geometry {

std::uint16_t WorkVertexCount = 0;
std::uint16_t WorkFaceCount = 0;
std::array<std::int16_t, kMaxObjectVertices + 1> WorkNormalX{};
std::array<std::int16_t, kMaxObjectVertices + 1> WorkNormalY{};
std::array<std::int16_t, kMaxObjectVertices + 1> WorkNormalZ{};
// The values are 1-based vertex numbers too, so a reader of a 0-based vertex array must subtract
// 1.
std::array<std::uint16_t, kMaxObjectFaces + 1> WorkCornerA{};
std::array<std::uint16_t, kMaxObjectFaces + 1> WorkCornerB{};
std::array<std::uint16_t, kMaxObjectFaces + 1> WorkCornerC{};
std::array<std::int16_t, kMaxObjectVertices + 1> TextureU{};
std::array<std::int16_t, kMaxObjectVertices + 1> TextureV{};
std::array<std::int16_t, kMaxObjectFaces + 1> FaceKey{};
std::array<std::uint16_t, kMaxObjectFaces + 1> FaceOrder{};
std::array<std::int16_t, kMarkerCount + 1> MarkerX{};
std::array<std::int16_t, kMarkerCount + 1> MarkerY{};

namespace {

// A little-endian word array of the record into entries 1 on of a working
// array, as one copy where the host's words are little-endian too.
template <class Word, std::size_t kEntries>
void CopyWords(std::span<const std::uint8_t> bytes, std::array<Word, kEntries>& to) {
  static_assert(sizeof(Word) == 2);
  // Entry 0 takes no word, so 999 entries accept at most 998; a longer source is cut there.
  const std::size_t words = std::min(bytes.size() / 2, kEntries - 1);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(to.data() + 1, bytes.data(), 2 * words);
  } else {
    for (std::size_t i = 0; i < words; ++i) {
      to[i + 1] = static_cast<Word>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
  }
}

}  // namespace

// Entries past the new counts keep an earlier mesh's words, so loops must stop at the counts.
void LoadWorkArrays(const Object3D& object) {
  WorkVertexCount = object.vertex_count();
  WorkFaceCount = object.face_count();
  CopyWords(object.NormalBytes(0), WorkNormalX);
  CopyWords(object.NormalBytes(1), WorkNormalY);
  CopyWords(object.NormalBytes(2), WorkNormalZ);
  CopyWords(object.CornerBytes(0), WorkCornerA);
  CopyWords(object.CornerBytes(1), WorkCornerB);
  CopyWords(object.CornerBytes(2), WorkCornerC);
}

}  // namespace prism::geometry
