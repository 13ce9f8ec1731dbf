/*
 * Checks how an object record, a run of bytes holding two counts, the vertices and the face
 * corners, is read or refused. The tests build a mesh, encode it and pass the bytes to
 * ReadObject3D, whose result is empty when the record is not well formed. One test goes on to
 * LoadWorkArrays, which fills global working arrays that outlive the call.
 */
#include "geometry/object3d.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "geometry/object_workspace.h"
#include "test_meshes.h"

namespace prism::geometry {
namespace {

// All 24 vertex numbers differ, so a value read from the wrong place shows up. The counts are even
// because odd ones are refused.
test::Mesh TwoFaceMesh() {
  test::Mesh mesh;
  mesh.vertices = {{1, 2, 3, 10, 11, 12}, {4, 5, 6, 20, 21, 22}, {7, 8, 9, 30, 31, 32}, {-1, -2, -3, 40, 41, 42}};
  mesh.faces = {{1, 2, 3}, {4, 3, 2}};
  return mesh;
}

TEST(Object3DTest, ReadsEveryArrayInStorageOrder) {
  const auto bytes = test::EncodeObject(TwoFaceMesh());
  ASSERT_EQ(bytes.size(), Object3D::RecordBytes(4, 2));
  const auto object = ReadObject3D(bytes);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->vertex_count(), 4);
  EXPECT_EQ(object->face_count(), 2);
  EXPECT_EQ(object->vertex_records().size(), 24u);
  // Positions lie in threes, apart from the normals: word 9 is 3 * 3 + 0, the x of the fourth
  // vertex.
  EXPECT_EQ(ReadInt16(object->vertex_records(), 9), -1);
  // Accessors take indices from 0, while the corner values they return count vertices from 1.
  EXPECT_EQ(object->NormalX(1), 20);
  EXPECT_EQ(object->NormalY(2), 31);
  EXPECT_EQ(object->NormalZ(3), 42);
  EXPECT_EQ(object->Corner(1, 0), 4);
  EXPECT_EQ(object->Corner(1, 1), 3);
  EXPECT_EQ(object->Corner(1, 2), 2);
}

// The working arrays from entry 1, with words whose high byte is set (a
// negative normal, a corner past 255) and nothing past the counts touched.
TEST(Object3DTest, LoadWorkArraysCopiesEveryArrayFromEntryOne) {
  test::Mesh mesh;
  for (int i = 0; i < 300; ++i) {
    // Runs from -15,000 to 14,003, so neither n nor -n overflows a 16-bit word.
    const auto n = static_cast<std::int16_t>(i * 97 - 15'000);
    mesh.vertices.push_back({0, 0, 0, n, static_cast<std::int16_t>(-n), static_cast<std::int16_t>(n ^ 0x1234)});
  }
  mesh.faces = {{1, 300, 256}, {299, 2, 257}};
  const auto bytes = test::EncodeObject(mesh);
  const auto object = ReadObject3D(bytes);
  ASSERT_TRUE(object);
  // Marks the entry just past each count, 300 vertices and 2 faces; a copy that runs too far would
  // overwrite it.
  WorkNormalX[301] = 0x7777;
  WorkCornerA[3] = 0x7777;
  LoadWorkArrays(*object);
  EXPECT_EQ(WorkVertexCount, 300);
  EXPECT_EQ(WorkFaceCount, 2);
  for (std::uint16_t i = 0; i < 300; ++i) {
    EXPECT_EQ(WorkNormalX[i + 1], mesh.vertices[i].nx) << i;
    EXPECT_EQ(WorkNormalY[i + 1], mesh.vertices[i].ny) << i;
    EXPECT_EQ(WorkNormalZ[i + 1], mesh.vertices[i].nz) << i;
  }
  for (std::uint16_t f = 0; f < 2; ++f) {
    EXPECT_EQ(WorkCornerA[f + 1], mesh.faces[f].a);
    EXPECT_EQ(WorkCornerB[f + 1], mesh.faces[f].b);
    EXPECT_EQ(WorkCornerC[f + 1], mesh.faces[f].c);
  }
  EXPECT_EQ(WorkNormalX[301], 0x7777);
  EXPECT_EQ(WorkCornerA[3], 0x7777);
}

// A bad record is refused, never read past its end.
TEST(Object3DTest, RefusesRecordsThatAreNotWellFormed) {
  struct Spoil {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> apply;
  };
  // Counts are stored low byte first, so 0xE8, 0x03 is 1,000. The byte at size - 2 is the low half
  // of the last corner word. With a face count of 1 the record is still long enough and its
  // corners in range, so only the odd count can refuse it.
  const Spoil spoils[] = {
      {"empty", [](auto& b) { b.clear(); }},
      {"header only half there", [](auto& b) { b.resize(3); }},
      {"one byte short", [](auto& b) { b.pop_back(); }},
      {"odd vertex count", [](auto& b) { b[0] = 3; }},
      {"odd face count", [](auto& b) { b[2] = 1; }},
      {"too many vertices", [](auto& b) { b[0] = 0xE8; b[1] = 0x03; }},  // 1,000
      {"too many faces", [](auto& b) { b[2] = 0xA4; b[3] = 0x06; }},     // 1,700
      {"corner 0", [](auto& b) { b[b.size() - 2] = 0; }},
      {"corner past the last vertex", [](auto& b) { b[b.size() - 2] = 5; }},
  };
  for (const auto& spoil : spoils) {
    auto bytes = test::EncodeObject(TwoFaceMesh());
    spoil.apply(bytes);
    EXPECT_FALSE(ReadObject3D(bytes)) << spoil.what;
  }
}

// The corner check runs over all three arrays at once, many words to a
// step: a bad corner at any place of any array is found.
TEST(Object3DTest, RefusesABadCornerAtEveryPlace) {
  test::Mesh mesh;
  mesh.vertices.assign(4, {0, 0, 0, 0, 0, 125});
  mesh.faces.assign(34, {1, 2, 4});
  const auto good = test::EncodeObject(mesh);
  // The unspoiled record must pass, or the refusals below would prove nothing.
  ASSERT_TRUE(ReadObject3D(good));
  const std::size_t corners_at = kObject3DHeaderBytes + 12u * mesh.vertices.size();
  for (std::size_t word = 0; word < 3 * mesh.faces.size(); ++word) {
    // With 4 vertices, 0 and 5 lie just outside the valid 1 to 4; 0xFFFF would be -1 in a signed
    // comparison and slip under the upper limit.
    for (const std::uint16_t bad : {std::uint16_t{0}, std::uint16_t{5}, std::uint16_t{0xFFFF}}) {
      auto bytes = good;
      bytes[corners_at + 2 * word] = static_cast<std::uint8_t>(bad);
      bytes[corners_at + 2 * word + 1] = static_cast<std::uint8_t>(bad >> 8);
      EXPECT_FALSE(ReadObject3D(bytes)) << "corner word " << word << " = " << bad;
    }
  }
}

TEST(Object3DTest, AcceptsTheLargestCountsAndTrailingBytes) {
  test::Mesh mesh;
  mesh.vertices.assign(kMaxObjectVertices, {0, 0, 0, 0, 0, 125});
  mesh.faces.assign(kMaxObjectFaces, {1, 2, kMaxObjectVertices});
  auto bytes = test::EncodeObject(mesh);
  // The size needed is a minimum: a byte after the last corner does not spoil the record.
  bytes.push_back(0xAA);
  const auto object = ReadObject3D(bytes);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->face_count(), kMaxObjectFaces);
  EXPECT_EQ(object->Corner(kMaxObjectFaces - 1, 2), kMaxObjectVertices);
}

}  // namespace
}  // namespace prism::geometry
