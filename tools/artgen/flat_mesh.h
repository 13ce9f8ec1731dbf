#pragma once
// The flat object of the first scene: a closed, thin body with three long
// curved arms (540 vertices, 1,076 faces), domed faces meeting a low wall
// round the rim. Its last six vertices are the arm tips, the top and the
// bottom of the wall at each tip, so that the scene can hang its glows on
// them.

#include "object3d.h"

namespace prism::artgen {

inline constexpr int kFlatArms = 3;
inline constexpr int kFlatVertexCount = 540;
inline constexpr int kFlatFaceCount = 1'076;
// 0-based index of the first tip vertex (vertex 535 in 1-based terms).
inline constexpr int kFlatFirstTipVertex = 534;
inline constexpr double kFlatHalfThickness = 96.0;

Object3D BuildFlatObject();

}  // namespace prism::artgen
