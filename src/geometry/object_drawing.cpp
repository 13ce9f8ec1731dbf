#include "geometry/object_drawing.h"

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

TriangleCorner FaceCorner(const std::vector<ScreenVertex>& screen, std::uint16_t vertex) {
  const ScreenVertex& s = screen[vertex - 1];
  return {s.sx, s.sy, TextureU[vertex], TextureV[vertex]};
}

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

  for (std::uint16_t f = 1; f <= nf; ++f) {
    FaceOrder[f] = f;
    FaceKey[f] = Add16(Add16(screen[WorkCornerA[f] - 1].depth, screen[WorkCornerB[f] - 1].depth),
                       screen[WorkCornerC[f] - 1].depth);
  }
  SortFaces(1, nf);

  // Markers past the last vertex, or past the five places, are not written.
  for (std::uint16_t i = 1; i <= markers.count && i <= kMarkerCount; ++i) {
    const std::uint32_t vertex = std::uint32_t{markers.first} + i;
    if (vertex >= nv) break;
    MarkerX[i] = screen[vertex].sx;
    MarkerY[i] = screen[vertex].sy;
  }

  for (std::uint16_t p = 1; p <= nf; ++p) {
    const std::uint16_t f = FaceOrder[p];
    const TriangleCorner a = FaceCorner(screen, WorkCornerA[f]);
    const TriangleCorner b = FaceCorner(screen, WorkCornerB[f]);
    const TriangleCorner c = FaceCorner(screen, WorkCornerC[f]);
    if (FaceOrientation({a.x, a.y, 0}, {b.x, b.y, 0}, {c.x, c.y, 0}) <= 0) continue;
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
