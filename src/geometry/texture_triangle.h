#pragma once
// The unclipped textured-triangle filler of DrawObject, in 32-bit 8.8 fixed
// point: edge tables per row and one row of texel offsets reused by every
// span, since the texture gradients are constant over a flat triangle.

#include "geometry/triangle_corner.h"
#include "platform/segment.h"

namespace prism::geometry {

// A span that starts left of column 0 is skipped, one that runs past column
// 319 stops there, and rows outside 0 to 199 are not drawn. Faces taller
// than 200 rows or wider than 320 columns at their middle row are skipped.
void TextureTriangle(TriangleCorner a, TriangleCorner b, TriangleCorner c, const platform::Segment& texture,
                     platform::ChunkyBuffer& destination);

}  // namespace prism::geometry
