/*
 * Renders a mesh into an image of palette indices, with integer projection followed by barycentric
 * texture filling. Each vertex is projected once and its normal is turned separately to give
 * texture coordinates; the faces are then sorted by depth and painted over one another, with no
 * depth buffer. The image is not cleared first, so the mesh lands on whatever it already holds.
 */
#include "mesh_preview.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "exact_math.h"
#include "vec3.h"

namespace prism::artgen {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

int SinTimes1000(int degrees) { return static_cast<int>(std::round(exact::Sin(degrees * kPi / 180.0) * 1000.0)); }
int CosTimes1000(int degrees) { return static_cast<int>(std::round(exact::Cos(degrees * kPi / 180.0) * 1000.0)); }

struct Projected {
  int sx = 0;
  int sy = 0;
  int depth = 0;
};

// The three rotations, each product divided by 1,000 on its own.
Projected Rotate(int x, int y, int z, int a, int b, int c, int scale, int divisor, int cx, int cy) {
  // Multiplying first keeps the fraction until the integer division drops it toward zero: 100 at
  // 45 degrees gives 70700 / 1000 = 70. Merging the two quotients into one division could shift a
  // result by one.
  const int y1 = y * CosTimes1000(a) / 1000 - z * SinTimes1000(a) / 1000;
  const int z1 = y * SinTimes1000(a) / 1000 + z * CosTimes1000(a) / 1000;
  const int x2 = x * CosTimes1000(b) / 1000 - y1 * SinTimes1000(b) / 1000;
  const int y2 = x * SinTimes1000(b) / 1000 + y1 * CosTimes1000(b) / 1000;
  const int z3 = z1 * CosTimes1000(c) / 1000 - x2 * SinTimes1000(c) / 1000;
  const int x3 = x2 * CosTimes1000(c) / 1000 + z1 * SinTimes1000(c) / 1000;
  // A negative divisor mirrors both screen axes: x3 = 255 with scale 11 and divisor -255 gives
  // -11, so cx = 160 lands at 149.
  return {cx + x3 * scale / divisor, cy + y2 * scale / divisor, z3};
}

struct Corner {
  double x, y, u, v;
};

void FillTriangle(const Corner& p0, const Corner& p1, const Corner& p2, const std::vector<std::uint8_t>& texture,
                  std::vector<std::uint8_t>& image) {
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min({p0.x, p1.x, p2.x}))));
  const int x1 = std::min(kWidth - 1, static_cast<int>(std::ceil(std::max({p0.x, p1.x, p2.x}))));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min({p0.y, p1.y, p2.y}))));
  const int y1 = std::min(kHeight - 1, static_cast<int>(std::ceil(std::max({p0.y, p1.y, p2.y}))));
  const double area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
  if (area == 0.0) return;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const double w0 = ((p1.x - x) * (p2.y - y) - (p2.x - x) * (p1.y - y)) / area;
      const double w1 = ((p2.x - x) * (p0.y - y) - (p0.x - x) * (p2.y - y)) / area;
      const double w2 = 1.0 - w0 - w1;
      // The tolerance keeps pixels on an edge despite rounding; where two triangles share that
      // edge, the later one wins.
      if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9) continue;
      const int u = std::clamp(static_cast<int>(w0 * p0.u + w1 * p1.u + w2 * p2.u), 0, 255);
      const int v = std::clamp(static_cast<int>(w0 * p0.v + w1 * p1.v + w2 * p2.v), 0, 255);
      image[static_cast<std::size_t>(y * kWidth + x)] = texture[static_cast<std::size_t>(v * 256 + u)];
    }
  }
}

void DrawLine(double xa, double ya, double xb, double yb, std::vector<std::uint8_t>& image) {
  // The added 1 avoids dividing by zero for a single point and keeps steps under one pixel: 0 to 3
  // takes 4 steps and plots 0, 1, 2, 2, 3.
  const int steps = static_cast<int>(std::max(std::fabs(xb - xa), std::fabs(yb - ya))) + 1;
  for (int i = 0; i <= steps; ++i) {
    const int x = static_cast<int>(std::lround(xa + (xb - xa) * i / steps));
    const int y = static_cast<int>(std::lround(ya + (yb - ya) * i / steps));
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) image[static_cast<std::size_t>(y * kWidth + x)] = 255;
  }
}

}  // namespace

void DrawMeshPreview(const Object3D& object, const std::vector<std::uint8_t>& texture, const MeshView& view,
                     std::vector<std::uint8_t>& image) {
  const std::size_t n = object.vertices.size();
  std::vector<Projected> screen(n);
  std::vector<int> u(n);
  std::vector<int> v(n);
  for (std::size_t i = 0; i < n; ++i) {
    const ObjectVertex& p = object.vertices[i];
    screen[i] = Rotate(p.x, p.y, p.z, view.a, view.b, view.c, view.scale, -255, view.cx, view.cy);
    const ObjectVertex& q = object.normals[i];
    // There must be one normal per vertex. With zero angles a component of 128 gives 128 * 255 /
    // -256 = -127 and so u = 1, while -128 gives 255.
    const Projected t = Rotate(q.x, q.y, q.z, view.ta, view.tb, view.tc, 255, -256, 0, 0);
    u[i] = t.sx + 128;
    v[i] = t.sy + 128;
  }
  std::vector<std::size_t> order(object.faces.size());
  std::iota(order.begin(), order.end(), 0);
  auto key = [&](std::size_t f) {
    const ObjectFace& face = object.faces[f];
    // Face indices count from 1, hence the subtraction. The sum orders faces just as their average
    // depth would.
    return screen[face.a - 1u].depth + screen[face.b - 1u].depth + screen[face.c - 1u].depth;
  };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) { return key(l) < key(r); });
  for (std::size_t f : order) {
    const ObjectFace& face = object.faces[f];
    const Projected& pa = screen[face.a - 1u];
    const Projected& pb = screen[face.b - 1u];
    const Projected& pc = screen[face.c - 1u];
    // Twice the signed screen area: a (0, 0), b (10, 0), c (0, 10) gives 100 and is kept, while
    // swapping b and c gives -100. Faces that collapse to a line give 0 and are skipped too.
    const int facing = (pc.sy - pa.sy) * (pb.sx - pa.sx) - (pb.sy - pa.sy) * (pc.sx - pa.sx);
    if (facing <= 0) continue;
    const Corner ca{static_cast<double>(pa.sx), static_cast<double>(pa.sy), static_cast<double>(u[face.a - 1u]),
                    static_cast<double>(v[face.a - 1u])};
    const Corner cb{static_cast<double>(pb.sx), static_cast<double>(pb.sy), static_cast<double>(u[face.b - 1u]),
                    static_cast<double>(v[face.b - 1u])};
    const Corner cc{static_cast<double>(pc.sx), static_cast<double>(pc.sy), static_cast<double>(u[face.c - 1u]),
                    static_cast<double>(v[face.c - 1u])};
    FillTriangle(ca, cb, cc, texture, image);
    // Edges follow their own face at once, so nearer faces painted later can cover them.
    if (view.edges) {
      DrawLine(ca.x, ca.y, cb.x, cb.y, image);
      DrawLine(cb.x, cb.y, cc.x, cc.y, image);
      DrawLine(cc.x, cc.y, ca.x, ca.y, image);
    }
  }
}

// Uses the same rotation and divisor as the drawing, so the point matches the drawn corner. It is
// not clipped and may lie outside the image.
void VertexScreenPosition(const Object3D& object, std::size_t vertex, const MeshView& view, int& x, int& y) {
  const ObjectVertex& p = object.vertices[vertex];
  const Projected s = Rotate(p.x, p.y, p.z, view.a, view.b, view.c, view.scale, -255, view.cx, view.cy);
  x = s.sx;
  y = s.sy;
}

std::vector<std::uint8_t> PreviewSpotTexture() {
  std::vector<std::uint8_t> texture(65'536);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const int r = static_cast<int>(std::round(std::sqrt((x - 128.0) * (x - 128.0) + (y - 128.0) * (y - 128.0))));
      const int a = 255 - r / 4;
      const int b = std::max(0, 255 - r);
      // Each product is cut to a whole number before the next. At the centre the value goes 169,
      // 112, 74, 73; at (0, 0), where r is 181, it goes 40, 7, 1, 0.
      int value = a * b / 384;
      value = value * b / 384;
      value = value * b / 384;
      value = value * b / 256;
      texture[static_cast<std::size_t>(y * 256 + x)] = static_cast<std::uint8_t>(value);
    }
  }
  return texture;
}

std::vector<std::uint8_t> MagnifyBallTexture(const std::uint8_t* texture64) {
  std::vector<std::uint8_t> texture(65'536);
  for (int y = 0; y < 256; ++y) {
    // Repeats each source byte in a 4 x 4 block without blending: x = 5, y = 9 reads index 2 * 64
    // + 1 = 129. The source must hold 64 x 64 bytes.
    for (int x = 0; x < 256; ++x) texture[static_cast<std::size_t>(y * 256 + x)] = texture64[(y / 4) * 64 + x / 4];
  }
  return texture;
}

}  // namespace prism::artgen
