#pragma once
// Drawing a textured mesh: transform, texture coordinates, painter's sort,
// back-face test, one filler per face. No depth buffer: the far-to-near
// order and the back-face test are the whole visibility scheme, which suits
// closed, mostly convex meshes.

#include <cstdint>
#include <span>

#include "geometry/object_workspace.h"
#include "platform/segment.h"

namespace prism::geometry {

// Unclipped, through TextureTriangle; afterwards MarkerX[i] and MarkerY[i]
// (i = 1 to marker_count, at most 5) hold the screen position of the vertex
// at 0-based position first_marker + i. Texture coordinates turn with the
// object. A record that is not a well-formed Object3D is not drawn.
void DrawObject(std::span<const std::uint8_t> object, const platform::Segment& texture, std::int16_t cx,
                std::int16_t cy, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::int16_t scale,
                platform::ChunkyBuffer& destination, std::uint16_t first_marker, std::uint16_t marker_count);

// Every face clipped to the screen, through ClippedTextureTriangle; the
// texture coordinates turn by angles of their own.
void DrawObjectClipped(std::span<const std::uint8_t> object, const platform::Segment& texture, std::int16_t cx,
                       std::int16_t cy, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t ta,
                       std::uint16_t tb, std::uint16_t tc, std::int16_t scale, platform::ChunkyBuffer& destination);

// (yC - yA)(xB - xA) - (yB - yA)(xC - xA), every product and the difference
// kept to 16 bits. A face is drawn when this is above 0 as a signed word: it
// is 0 for corners on one line and negative for a face seen from behind.
std::int16_t FaceOrientation(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);

}  // namespace prism::geometry
