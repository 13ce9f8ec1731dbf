#pragma once
// Environment-style texture coordinates: each vertex's normal, rotated and
// seen from the front, picks its texel.

#include <cstdint>

namespace prism::geometry {

// TextureU and TextureV for the WorkVertexCount normals in the working
// arrays, with the angles ta, tb, tc (0 to 360).
void ComputeTextureCoords(std::uint16_t ta, std::uint16_t tb, std::uint16_t tc);

}  // namespace prism::geometry
