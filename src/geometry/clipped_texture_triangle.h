#pragma once
// The clipper in front of FillTexturedTriangle, used by DrawObjectClipped.

#include <cstdint>

#include "platform/segment.h"

namespace prism::geometry {

// A triangle that lies on screen goes straight to the filler; any other is
// clipped as a polygon against x >= 0, x <= 319, y >= 0, y <= 199 and filled
// as a fan from its first corner.
void ClippedTextureTriangle(std::int16_t xa, std::int16_t ya, std::int16_t xb, std::int16_t yb, std::int16_t xc,
                            std::int16_t yc, std::int16_t ua, std::int16_t va, std::int16_t ub, std::int16_t vb,
                            std::int16_t uc, std::int16_t vc, platform::ChunkyBuffer& destination,
                            const platform::Segment& texture);

}  // namespace prism::geometry
