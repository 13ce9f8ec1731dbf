#include "geometry/texture_coords.h"

#include <algorithm>
#include <span>

#include "geometry/object_workspace.h"
#include "geometry/project_point.h"

namespace prism::geometry {

namespace {
// A normal of length about 125 projected at 255/256 lands within 124 of the
// centre of the 256 x 256 texture: coordinates 4 to 252.
constexpr std::int16_t kNormalScale = 255;
constexpr std::int16_t kTextureCentre = 128;
}  // namespace

void ComputeTextureCoords(std::uint16_t ta, std::uint16_t tb, std::uint16_t tc) {
  // Each normal projected about the origin, then moved to the centre: the
  // same 16-bit sum as projecting it about the centre.
  const std::size_t n = WorkVertexCount;
  const auto from_1 = [n](auto& array) { return std::span(array).subspan(1, std::min(n, array.size() - 1)); };
  ProjectPoints(from_1(WorkNormalX), from_1(WorkNormalY), from_1(WorkNormalZ), kTextureCentre, kTextureCentre, ta,
                tb, tc, kNormalScale, from_1(TextureU), from_1(TextureV));
}

}  // namespace prism::geometry
