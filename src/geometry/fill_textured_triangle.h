#pragma once
// The filler behind ClippedTextureTriangle, in 16-bit registers: x in 10.6
// fixed point, u and v in 8.8. Its corners lie on screen.

#include <cstdint>

#include "platform/segment.h"

namespace prism::geometry {

// The texture FillTexturedTriangle reads, left here by ClippedTextureTriangle.
// Without one nothing is drawn.
extern const platform::Segment* FillTexture;

// Note the order of the texel arguments: v before u at every corner.
void FillTexturedTriangle(std::int16_t xa, std::int16_t ya, std::int16_t xb, std::int16_t yb, std::int16_t xc,
                          std::int16_t yc, std::int16_t va, std::int16_t ua, std::int16_t vb, std::int16_t ub,
                          std::int16_t vc, std::int16_t uc, platform::ChunkyBuffer& destination);

}  // namespace prism::geometry
