/*
 * Paints a reference image in layers of brush strokes, each layer working on what the earlier ones
 * left too far off. PaintWithBrushes compares the canvas with a blurred reference cell by cell,
 * and MakeStroke plans a path from the worst pixel of each failing cell. DrawStroke runs only once
 * a layer's strokes are all planned, so planning sees the canvas as the earlier layers left it.
 * Variation comes from hashes of position and stroke number, not from a running random state.
 */
#include "brush_painting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "exact_math.h"
#include "noise.h"

namespace prism::artgen {
namespace {

struct Stroke {
  std::vector<Vec3> points;  // x, y in pixels; z unused
  Vec3 colour;
  double radius = 0.0;
  std::uint32_t order = 0;
};

double ColourDistance(Vec3 a, Vec3 b) { return Length(a - b); }

Vec3 SampleNearest(const ColourImage& image, double x, double y) {
  const int ix = std::clamp(static_cast<int>(x), 0, image.width - 1);
  const int iy = std::clamp(static_cast<int>(y), 0, image.height - 1);
  return image.at(ix, iy);
}

// The direction along the light's contours: across the luminance gradient.
Vec3 ContourDirection(const ColourImage& blurred, int x, int y) {
  const int x0 = std::max(x - 1, 0);
  const int x1 = std::min(x + 1, blurred.width - 1);
  const int y0 = std::max(y - 1, 0);
  const int y1 = std::min(y + 1, blurred.height - 1);
  const double gx = Luminance(blurred.at(x1, y)) - Luminance(blurred.at(x0, y));
  const double gy = Luminance(blurred.at(x, y1)) - Luminance(blurred.at(x, y0));
  const double g = exact::Hypot(gx, gy);
  // Light rising to the right (gx > 0, gy = 0) gives (0, 1), a stroke straight down. Where the
  // light is nearly flat no direction is usable, and the zero vector makes MakeStroke end the
  // stroke.
  if (g < 1e-4) return {};
  return {-gy / g, gx / g, 0.0};
}

Stroke MakeStroke(const ColourImage& reference_blurred, const ColourImage& canvas, const ColourImage& direction,
                  int x, int y, const BrushLayer& layer, std::uint32_t id) {
  Stroke stroke;
  stroke.radius = layer.radius;
  stroke.order = HashLattice(x, y, static_cast<std::int32_t>(layer.radius * 16.0), 77);
  // Colour as mixed on the palette: the reference, nudged a little in value
  // and warmth, so that neighbouring strokes are not quite the same paint.
  const Vec3 base = reference_blurred.at(x, y);
  const double value = 1.0 + 0.06 * (HashUnit(x, y, static_cast<std::int32_t>(id), 3) - 0.5);
  const double warmth = 0.04 * (HashUnit(x, y, static_cast<std::int32_t>(id), 4) - 0.5);
  // What is added to x is taken from z, in proportion to the luminance, so dark paint shifts less
  // than light.
  stroke.colour = base * value + Vec3{warmth, 0.0, -warmth} * Luminance(base);
  stroke.points.push_back({x + 0.5, y + 0.5, 0.0});

  Vec3 previous{};
  double px = x + 0.5;
  double py = y + 0.5;
  // max_length counts points, the starting one included, so a length of 1 leaves a single dab.
  for (int i = 1; i < layer.max_length; ++i) {
    const int ix = std::clamp(static_cast<int>(px), 0, reference_blurred.width - 1);
    const int iy = std::clamp(static_cast<int>(py), 0, reference_blurred.height - 1);
    Vec3 d = direction.at(ix, iy);
    // The direction image leads where it holds a vector; one shorter than 0.5 counts as none, and
    // the contour takes over.
    if (Length(d) < 0.5) d = ContourDirection(reference_blurred, ix, iy);
    if (Length(d) < 0.5) break;
    // A contour has no forward end, so the vector may point back along the stroke. After (1, 0),
    // (-0.8, 0.6) becomes (0.8, -0.6); without the flip the stroke could double back or the blend
    // below cancel out.
    if (i > 1 && Dot(d, previous) < 0.0) d = -d;
    // Strokes bend, but not sharply: a brush has momentum.
    if (i > 1) d = Normalize(d * 0.6 + previous * 0.4);
    previous = d;
    px += d.x * layer.radius;
    py += d.y * layer.radius;
    if (px < 0 || py < 0 || px >= reference_blurred.width || py >= reference_blurred.height) break;
    const Vec3 here = SampleNearest(reference_blurred, px, py);
    const Vec3 painted = SampleNearest(canvas, px, py);
    // Lift the brush where the form turns a different colour.
    if (i > 2 && ColourDistance(here, base) > ColourDistance(here, painted)) break;
    // This limit holds from the first step, while the comparison with the canvas waits for the
    // third. Threshold 0.1 and luminance 0.5 allow a distance of 0.25 + 0.04 = 0.29; a point
    // beyond it is not added.
    if (ColourDistance(here, base) > 2.5 * layer.threshold + 0.08 * Luminance(base)) break;
    stroke.points.push_back({px, py, 0.0});
  }
  return stroke;
}

double DistanceToPath(const std::vector<Vec3>& points, double x, double y) {
  double best = 1e30;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vec3 a = points[i];
    // The last point pairs with itself, so a one-point path still has a distance and paints a
    // disc.
    const Vec3 b = points[i + 1 < points.size() ? i + 1 : i];
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    const double ex = x - a.x - t * dx;
    const double ey = y - a.y - t * dy;
    best = std::min(best, ex * ex + ey * ey);
  }
  return std::sqrt(best);
}

void DrawStroke(ColourImage& canvas, const Stroke& stroke) {
  double min_x = 1e30, min_y = 1e30, max_x = -1e30, max_y = -1e30;
  for (const Vec3& p : stroke.points) {
    min_x = std::min(min_x, p.x);
    min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x);
    max_y = std::max(max_y, p.y);
  }
  const double r = stroke.radius;
  const int x0 = std::max(0, static_cast<int>(std::floor(min_x - r - 1)));
  const int y0 = std::max(0, static_cast<int>(std::floor(min_y - r - 1)));
  const int x1 = std::min(canvas.width - 1, static_cast<int>(std::ceil(max_x + r + 1)));
  const int y1 = std::min(canvas.height - 1, static_cast<int>(std::ceil(max_y + r + 1)));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      // Measuring to the whole path blends a pixel once per stroke, so joints gather no extra
      // paint. With r = 2 the opacity is 0.92 up to d = 1.5, 0.46 at 2 and zero from 2.5, which
      // the box's margin of r + 1 takes in.
      const double d = DistanceToPath(stroke.points, x + 0.5, y + 0.5);
      // A soft-edged, nearly opaque brush.
      const double alpha = 0.92 * Clamp01(r - d + 0.5);
      if (alpha <= 0.0) continue;
      canvas.at(x, y) = Mix(canvas.at(x, y), stroke.colour, alpha);
    }
  }
}

}  // namespace

ColourImage BlurImage(const ColourImage& image, double sigma) {
  if (sigma <= 0.0) return image;
  const int reach = static_cast<int>(std::ceil(sigma * 3.0));
  std::vector<double> kernel(static_cast<std::size_t>(2 * reach + 1));
  double total = 0.0;
  for (int i = -reach; i <= reach; ++i) {
    kernel[static_cast<std::size_t>(i + reach)] = exact::Exp(-0.5 * i * i / (sigma * sigma));
    total += kernel[static_cast<std::size_t>(i + reach)];
  }
  // The bell curve is cut off at three sigmas, so its weights are scaled to add up to 1; otherwise
  // the blur would change the brightness.
  for (double& k : kernel) k /= total;
  ColourImage across(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      Vec3 sum{};
      for (int i = -reach; i <= reach; ++i) {
        sum = sum + image.at(std::clamp(x + i, 0, image.width - 1), y) * kernel[static_cast<std::size_t>(i + reach)];
      }
      across.at(x, y) = sum;
    }
  }
  ColourImage result(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      Vec3 sum{};
      for (int i = -reach; i <= reach; ++i) {
        sum = sum + across.at(x, std::clamp(y + i, 0, image.height - 1)) * kernel[static_cast<std::size_t>(i + reach)];
      }
      result.at(x, y) = sum;
    }
  }
  return result;
}

ColourImage PaintWithBrushes(const ColourImage& reference, const ColourImage& direction,
                             const std::vector<BrushLayer>& layers) {
  ColourImage canvas(reference.width, reference.height);
  std::uint32_t stroke_id = 0;
  for (const BrushLayer& layer : layers) {
    const ColourImage blurred = BlurImage(reference, layer.radius * 0.5);
    // At least 1, or a radius below 0.5 would leave the grid loops standing still.
    const int step = std::max(1, static_cast<int>(std::lround(layer.radius)));
    std::vector<Stroke> strokes;
    for (int gy = 0; gy < reference.height; gy += step) {
      for (int gx = 0; gx < reference.width; gx += step) {
        double error = 0.0;
        double worst = -1.0;
        int wx = gx;
        int wy = gy;
        int count = 0;
        // Cells at the right and bottom edges are cut short, so the mean uses the pixels counted:
        // width 100 with step 8 leaves 4 columns in the last cell.
        for (int y = gy; y < std::min(gy + step, reference.height); ++y) {
          for (int x = gx; x < std::min(gx + step, reference.width); ++x) {
            const double e = ColourDistance(canvas.at(x, y), blurred.at(x, y));
            error += e;
            ++count;
            if (e > worst) {
              worst = e;
              wx = x;
              wy = y;
            }
          }
        }
        if (error / count > layer.threshold) {
          // stroke_id runs on across layers, so strokes from the same pixel in two layers take
          // their tints from different hashes.
          strokes.push_back(MakeStroke(blurred, canvas, direction, wx, wy, layer, stroke_id++));
        }
      }
    }
    // Strokes of one layer go down in a scattered but fixed order.
    std::stable_sort(strokes.begin(), strokes.end(),
                     [](const Stroke& a, const Stroke& b) { return a.order < b.order; });
    for (const Stroke& stroke : strokes) DrawStroke(canvas, stroke);
  }
  return canvas;
}

}  // namespace prism::artgen
