#include "portrait.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "brush_painting.h"
#include "exact_math.h"
#include "median_cut.h"
#include "portrait_render.h"

namespace prism::artgen {
namespace {

// The figure is rendered and painted on a grid twice as fine as the
// picture, then each 2 x 2 block becomes one pixel.
constexpr int kSupersample = 2;
// Painted colour darker than this (display level 0 to 1) is the ground.
constexpr double kGroundLevel = 0.035;

// Linear light to display levels, with a gentle shoulder so that the lit
// cheek keeps its modelling instead of flattening out.
Vec3 ToDisplay(Vec3 linear) {
  auto channel = [](double v) {
    v = std::max(0.0, v);
    v = v / (1.0 + 0.6 * v);
    return exact::Pow(v, 1.0 / 2.2);
  };
  return {channel(linear.x), channel(linear.y), channel(linear.z)};
}

// The bump scene shows the picture through a blend that moves each shown
// level at most 15 steps (of 63) from the light's level towards the
// picture's: where the light is off, every component is capped at 15, and
// a colour survives that cap only if one of its components lies well below
// the others. So the paint is laid on in strong colour: saturation raised
// about its own luminance, shadows leaning to blue and lights to gold, as a
// painter of stage light would.
constexpr double kSaturation = 1.9;

Vec3 Grade(Vec3 display) {
  const double lum = Luminance(display);
  Vec3 c = Vec3{lum, lum, lum} + (display - Vec3{lum, lum, lum}) * kSaturation;
  const double shadow = (1.0 - SmoothStep(0.0, 0.45, lum)) * SmoothStep(0.0, 0.08, lum);
  c = c + Vec3{-0.03, 0.0, 0.07} * shadow;
  const double light = SmoothStep(0.35, 0.85, lum);
  c = c + Vec3{0.03, 0.0, -0.08} * light;
  return {Clamp01(c.x), Clamp01(c.y), Clamp01(c.z)};
}

ColourImage Downsample(const ColourImage& image, int factor) {
  ColourImage small(image.width / factor, image.height / factor);
  for (int y = 0; y < small.height; ++y) {
    for (int x = 0; x < small.width; ++x) {
      Vec3 sum{};
      for (int dy = 0; dy < factor; ++dy) {
        for (int dx = 0; dx < factor; ++dx) sum = sum + image.at(x * factor + dx, y * factor + dy);
      }
      small.at(x, y) = sum / static_cast<double>(factor * factor);
    }
  }
  return small;
}

}  // namespace

Portrait PaintPortrait() {
  Portrait portrait;
  const SitterRender render = RenderSitter(kSupersample);
  ColourImage reference(render.colour.width, render.colour.height);
  for (int y = 0; y < reference.height; ++y) {
    // The painter's last touches: the bust sinks into shadow towards the
    // frame, leading the eye up to the face, and a warm varnish lies over
    // everything.
    const double row = static_cast<double>(y) / kSupersample;
    const double sink = Lerp(1.0, 0.5, SmoothStep(135.0, 200.0, row));
    for (int x = 0; x < reference.width; ++x) {
      const Vec3 linear = render.colour.at(x, y) * sink;
      reference.at(x, y) = Grade(ToDisplay(linear) * Vec3{1.02, 1.0, 0.93});
    }
  }
  portrait.rendered = reference;

  const std::vector<BrushLayer> layers = {
      {7.0, 0.10, 7},
      {3.5, 0.06, 8},
      {1.6, 0.04, 6},
      {1.0, 0.035, 4},
  };
  const ColourImage canvas = PaintWithBrushes(reference, render.stroke_direction, layers);
  portrait.painted = canvas;
  const ColourImage picture = Downsample(canvas, kSupersample);

  // Colour reduction over the figure's pixels, in 6-bit levels, the face's
  // pixels counting for more.
  std::vector<ColourSample> samples;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const Vec3 c = picture.at(x, y);
      if (Luminance(c) <= kGroundLevel) continue;
      double importance = 0.0;
      for (int dy = 0; dy < kSupersample; ++dy) {
        for (int dx = 0; dx < kSupersample; ++dx) {
          importance += render.importance.at(x * kSupersample + dx, y * kSupersample + dy);
        }
      }
      samples.push_back({c * 63.0, std::max(1.0, importance / (kSupersample * kSupersample))});
    }
  }
  std::vector<Vec3> colours = MedianCutPalette(samples, kPortraitColours, 6);
  for (Vec3& c : colours) c = {std::round(c.x), std::round(c.y), std::round(c.z)};
  std::sort(colours.begin(), colours.end(), [](Vec3 a, Vec3 b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    if (la != lb) return la < lb;
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
  });
  colours.erase(std::unique(colours.begin(), colours.end(),
                            [](Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }),
                colours.end());
  // Entry 0 is the ground; the paint follows from entry 1, darkest first.
  std::vector<Vec3> with_ground{{0.0, 0.0, 0.0}};
  with_ground.insert(with_ground.end(), colours.begin(), colours.end());

  portrait.pixels.assign(kPictureBytes, 0);
  std::vector<bool> used(with_ground.size(), false);
  for (int i = 0; i < kPictureBytes; ++i) {
    const Vec3 c = picture.cells[static_cast<std::size_t>(i)];
    if (Luminance(c) <= kGroundLevel) continue;
    // Paint nearest to black melts into the ground, as the shadowed edge of
    // a figure does in a dark picture.
    const int index = NearestColour(with_ground, c * 63.0);
    portrait.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(index);
    used[static_cast<std::size_t>(index)] = true;
  }
  // Colours that no pixel ended up nearest to are dropped, and the rest
  // close ranks, so that entries 1 to n are all in the picture.
  std::vector<std::uint8_t> renumber(with_ground.size(), 0);
  int next = 1;
  for (std::size_t k = 1; k < with_ground.size(); ++k) {
    if (!used[k]) continue;
    renumber[k] = static_cast<std::uint8_t>(next);
    SetEntry(portrait.palette, next, {with_ground[k].x, with_ground[k].y, with_ground[k].z});
    ++next;
  }
  for (std::uint8_t& pixel : portrait.pixels) pixel = renumber[pixel];
  portrait.colours_used = next - 1;
  return portrait;
}

}  // namespace prism::artgen
