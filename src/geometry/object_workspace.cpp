#include "geometry/object_workspace.h"

namespace prism::geometry {

std::uint16_t WorkVertexCount = 0;
std::uint16_t WorkFaceCount = 0;
std::array<std::int16_t, kMaxObjectVertices + 1> WorkNormalX{};
std::array<std::int16_t, kMaxObjectVertices + 1> WorkNormalY{};
std::array<std::int16_t, kMaxObjectVertices + 1> WorkNormalZ{};
std::array<std::uint16_t, kMaxObjectFaces + 1> WorkCornerA{};
std::array<std::uint16_t, kMaxObjectFaces + 1> WorkCornerB{};
std::array<std::uint16_t, kMaxObjectFaces + 1> WorkCornerC{};
std::array<std::int16_t, kMaxObjectVertices + 1> TextureU{};
std::array<std::int16_t, kMaxObjectVertices + 1> TextureV{};
std::array<std::int16_t, kMaxObjectFaces + 1> FaceKey{};
std::array<std::uint16_t, kMaxObjectFaces + 1> FaceOrder{};
std::array<std::int16_t, kMarkerCount + 1> MarkerX{};
std::array<std::int16_t, kMarkerCount + 1> MarkerY{};

void LoadWorkArrays(const Object3D& object) {
  WorkVertexCount = object.vertex_count();
  WorkFaceCount = object.face_count();
  for (std::uint16_t i = 0; i < WorkVertexCount; ++i) {
    WorkNormalX[i + 1] = object.NormalX(i);
    WorkNormalY[i + 1] = object.NormalY(i);
    WorkNormalZ[i + 1] = object.NormalZ(i);
  }
  for (std::uint16_t f = 0; f < WorkFaceCount; ++f) {
    WorkCornerA[f + 1] = object.Corner(f, 0);
    WorkCornerB[f + 1] = object.Corner(f, 1);
    WorkCornerC[f + 1] = object.Corner(f, 2);
  }
}

}  // namespace prism::geometry
