#include "geometry/texture_coords.h"

#include "geometry/object_workspace.h"
#include "geometry/project_point.h"
#include "geometry/word_arithmetic.h"

namespace prism::geometry {

namespace {
// A normal of length about 125 projected at 255/256 lands within 124 of the
// centre of the 256 x 256 texture: coordinates 4 to 252.
constexpr std::int16_t kNormalScale = 255;
constexpr std::int16_t kTextureCentre = 128;
}  // namespace

void ComputeTextureCoords(std::uint16_t ta, std::uint16_t tb, std::uint16_t tc) {
  for (std::uint16_t i = 1; i <= WorkVertexCount; ++i) {
    const ProjectedPoint p = ProjectPoint(WorkNormalX[i], WorkNormalY[i], WorkNormalZ[i], 0, 0, ta, tb, tc, kNormalScale);
    TextureU[i] = Add16(p.sx, kTextureCentre);
    TextureV[i] = Add16(p.sy, kTextureCentre);
  }
}

}  // namespace prism::geometry
