#include "geometry/object_drawing.h"

#include <array>
#include <vector>

#include "geometry/clipped_texture_triangle.h"
#include "geometry/face_sort.h"
#include "geometry/texture_coords.h"
#include "geometry/texture_triangle.h"
#include "geometry/vertex_transform.h"
#include "geometry/word_arithmetic.h"

namespace prism::geometry {

namespace {

enum class Filler { kUnclipped, kClipped };

struct ObjectView {
  std::int16_t cx, cy;
  std::uint16_t a, b, c;
  std::uint16_t ta, tb, tc;
  std::int16_t scale;
};

struct MarkerRequest {
  std::uint16_t first;
  std::uint16_t count;
};

// Per draw: each vertex as a filler's corner (screen position and texel),
// whether each face looks to the front, and the faces to fill in painting
// order. Worked out in vertex and face order, so that the pass in sorted
// order reads only the faces it fills.
std::array<TriangleCorner, kMaxObjectVertices> VertexCorner;
std::array<std::uint8_t, kMaxObjectFaces + 1> FaceIsFront;
std::array<std::uint16_t, kMaxObjectFaces> FilledFaces;

void Draw(std::span<const std::uint8_t> record, const platform::Segment& texture, const ObjectView& view,
          platform::ChunkyBuffer& destination, Filler filler, MarkerRequest markers) {
  const auto object = ReadObject3D(record);
  if (!object) return;
  LoadWorkArrays(*object);
  const std::uint16_t nv = WorkVertexCount;
  const std::uint16_t nf = WorkFaceCount;

  // The screen vertices live only for the call, as the program's heap block
  // of 6 x nV bytes did.
  std::vector<ScreenVertex> screen(nv);
  TransformVertices(object->vertex_records(), screen, view.cx, view.cy, view.a, view.b, view.c, view.scale, nv);
  ComputeTextureCoords(view.ta, view.tb, view.tc);
  for (std::uint16_t v = 0; v < nv; ++v) {
    VertexCorner[v] = {screen[v].sx, screen[v].sy, TextureU[v + 1u], TextureV[v + 1u]};
  }

  for (std::uint16_t f = 1; f <= nf; ++f) {
    const ScreenVertex& a = screen[WorkCornerA[f] - 1];
    const ScreenVertex& b = screen[WorkCornerB[f] - 1];
    const ScreenVertex& c = screen[WorkCornerC[f] - 1];
    FaceOrder[f] = f;
    FaceKey[f] = Add16(Add16(a.depth, b.depth), c.depth);
    FaceIsFront[f] = FaceOrientation(a, b, c) > 0;
  }
  SortFaces(1, nf);

  // Markers past the last vertex, or past the five places, are not written.
  for (std::uint16_t i = 1; i <= markers.count && i <= kMarkerCount; ++i) {
    const std::uint32_t vertex = std::uint32_t{markers.first} + i;
    if (vertex >= nv) break;
    MarkerX[i] = screen[vertex].sx;
    MarkerY[i] = screen[vertex].sy;
  }

  // The faces seen from behind drop out of the sorted order without a
  // branch, which would be a guess on every face.
  std::uint16_t filled = 0;
  for (std::uint16_t p = 1; p <= nf; ++p) {
    const std::uint16_t f = FaceOrder[p];
    FilledFaces[filled] = f;
    filled = static_cast<std::uint16_t>(filled + FaceIsFront[f]);
  }

  for (std::uint16_t k = 0; k < filled; ++k) {
    const std::uint16_t f = FilledFaces[k];
    const TriangleCorner& a = VertexCorner[WorkCornerA[f] - 1u];
    const TriangleCorner& b = VertexCorner[WorkCornerB[f] - 1u];
    const TriangleCorner& c = VertexCorner[WorkCornerC[f] - 1u];
    if (filler == Filler::kUnclipped) {
      TextureTriangle(a, b, c, texture, destination);
    } else {
      ClippedTextureTriangle(a.x, a.y, b.x, b.y, c.x, c.y, a.u, a.v, b.u, b.v, c.u, c.v, destination, texture);
    }
  }
}

}  // namespace

std::int16_t FaceOrientation(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  const std::int16_t first = MulLow16(Sub16(c.sy, a.sy), Sub16(b.sx, a.sx));
  const std::int16_t second = MulLow16(Sub16(b.sy, a.sy), Sub16(c.sx, a.sx));
  return Sub16(first, second);
}

void DrawObject(std::span<const std::uint8_t> object, const platform::Segment& texture, std::int16_t cx,
                std::int16_t cy, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::int16_t scale,
                platform::ChunkyBuffer& destination, std::uint16_t first_marker, std::uint16_t marker_count) {
  Draw(object, texture, {cx, cy, a, b, c, a, b, c, scale}, destination, Filler::kUnclipped,
       {first_marker, marker_count});
}

void DrawObjectClipped(std::span<const std::uint8_t> object, const platform::Segment& texture, std::int16_t cx,
                       std::int16_t cy, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t ta,
                       std::uint16_t tb, std::uint16_t tc, std::int16_t scale, platform::ChunkyBuffer& destination) {
  Draw(object, texture, {cx, cy, a, b, c, ta, tb, tc, scale}, destination, Filler::kClipped, {0, 0});
}

}  // namespace prism::geometry
