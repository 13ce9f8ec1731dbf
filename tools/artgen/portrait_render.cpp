#include "portrait_render.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "exact_math.h"
#include "noise.h"
#include "portrait_sitter.h"

namespace prism::artgen {
namespace {

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 200;
constexpr double kPixelAspect = 1.2;
// Focal length in picture pixels: a long lens, as a painter sees a sitter
// from a few paces away.
constexpr double kFocalLength = 800.0;
constexpr int kMaxSteps = 220;
constexpr double kHitDistance = 0.004;

// The studio: a window high on the painter's left, a faint cool fill from
// the right and a little light from behind that finds the edge of the
// shadowed side.
const Vec3 kKeyDirection = Normalize({-0.52, 0.46, 0.66});
constexpr Vec3 kKeyColour{1.15, 1.0, 0.8};
const Vec3 kFillDirection = Normalize({0.8, 0.05, 0.6});
constexpr Vec3 kFillColour{0.055, 0.03, 0.02};
const Vec3 kRimDirection = Normalize({0.7, 0.3, -0.65});
// Light thrown back up from the linen and the chest, warm and soft.
const Vec3 kBounceDirection = Normalize({-0.2, -0.7, 0.7});
constexpr Vec3 kBounceColour{0.09, 0.06, 0.04};
constexpr Vec3 kRimColour{0.30, 0.27, 0.26};

// The bump scene's zoom closes in on picture point (160, 100), so the sitter
// is framed with her nearer eye there: the zoom then dives into the eye
// instead of a plain stretch of cheek.
constexpr double kZoomCentreX = 160.0;
constexpr double kZoomCentreY = 100.0;

struct PicturePoint {
  double x = 0.0;
  double y = 0.0;
};

// Where a world point lands on the unshifted picture.
PicturePoint Project(const Sitter& sitter, Vec3 world) {
  const Vec3 d = world - sitter.camera();
  const double sx = kFocalLength * d.x / -d.z;
  const double sy = kFocalLength * d.y / -d.z;
  return {sx + kPictureWidth / 2.0, kPictureHeight / 2.0 - sy / kPixelAspect};
}

// How far the figure moves on the picture so that the nearer eye sits on
// the zoom's centre.
PicturePoint FrameShift(const Sitter& sitter) {
  const Vec3 eye0 = sitter.HeadToWorld(sitter.EyeCentre(0));
  const Vec3 eye1 = sitter.HeadToWorld(sitter.EyeCentre(1));
  const PicturePoint eye = Project(sitter, eye0.z > eye1.z ? eye0 : eye1);
  return {kZoomCentreX - eye.x, kZoomCentreY - eye.y};
}

struct Hit {
  bool found = false;
  Vec3 position;
};

Hit March(const Sitter& sitter, Vec3 origin, Vec3 direction) {
  // Only the stretch of the ray inside the figure's bounding sphere.
  const Vec3 oc = origin - sitter.bound_centre();
  const double b = Dot(oc, direction);
  const double c = Dot(oc, oc) - sitter.bound_radius() * sitter.bound_radius();
  const double disc = b * b - c;
  if (disc <= 0.0) return {};
  double t = -b - std::sqrt(disc);
  const double t_end = -b + std::sqrt(disc);
  for (int step = 0; step < kMaxSteps && t < t_end; ++step) {
    const Vec3 p = origin + direction * t;
    const double d = sitter.Distance(p);
    if (d < kHitDistance) return {true, p};
    t += d * 0.9;
  }
  return {};
}

Vec3 SurfaceNormal(const Sitter& sitter, Vec3 p) {
  // Four samples on a tetrahedron.
  constexpr double e = 0.012;
  const Vec3 k1{1, -1, -1};
  const Vec3 k2{-1, -1, 1};
  const Vec3 k3{-1, 1, -1};
  const Vec3 k4{1, 1, 1};
  return Normalize(k1 * sitter.Distance(p + k1 * e) + k2 * sitter.Distance(p + k2 * e) +
                   k3 * sitter.Distance(p + k3 * e) + k4 * sitter.Distance(p + k4 * e));
}

// Soft shadow towards a light: how open the way to it is, 0 to 1.
double SoftShadow(const Sitter& sitter, Vec3 p, Vec3 direction, double softness) {
  double light = 1.0;
  double t = 0.05;
  for (int step = 0; step < 48 && t < 40.0; ++step) {
    const double d = sitter.Distance(p + direction * t);
    if (d < 0.001) return 0.0;
    light = std::min(light, softness * d / t);
    t += std::clamp(d, 0.04, 1.5);
  }
  return Clamp01(light);
}

double AmbientOcclusion(const Sitter& sitter, Vec3 p, Vec3 n) {
  double occlusion = 0.0;
  double weight = 1.0;
  for (int i = 1; i <= 5; ++i) {
    const double h = 0.25 * i;
    occlusion += weight * (h - sitter.Distance(p + n * h));
    weight *= 0.6;
  }
  return Clamp01(1.0 - 0.9 * occlusion);
}

double Specular(Vec3 n, Vec3 light, Vec3 view, double power) {
  const Vec3 half = Normalize(light + view);
  return exact::Pow(std::max(0.0, Dot(n, half)), power);
}

struct Shading {
  Vec3 colour;
  Vec3 stroke;  // world-space direction strokes should follow, or zero
  double importance = 1.0;
};

Shading Shade(const Sitter& sitter, Vec3 p, Vec3 ray) {
  const Vec3 n = SurfaceNormal(sitter, p);
  const Vec3 view = -ray;
  const SitterMaterial material = sitter.MaterialAt(p);
  const Vec3 h = sitter.ToHead(p);

  const double key_facing = Dot(n, kKeyDirection);
  const double shadow = key_facing > -0.3 ? SoftShadow(sitter, p + n * 0.01, kKeyDirection, 4.0) : 0.0;
  const double occlusion = AmbientOcclusion(sitter, p, n);
  const double rim = exact::Pow(Clamp01(1.0 - Dot(n, view)), 2.5) * Clamp01(Dot(n, kRimDirection) + 0.3);
  const double fill = Clamp01(Dot(n, kFillDirection) * 0.5 + 0.5);

  Vec3 albedo{0.5, 0.5, 0.5};
  double wrap = 0.0;
  double shine = 0.0;
  double shine_power = 20.0;
  Vec3 stroke{0.0, 0.0, 0.0};
  switch (material) {
    case SitterMaterial::kSkin: {
      albedo = {0.82, 0.57, 0.42};
      // Warmth in the cheeks, the nose and the ear; paler on the brow.
      const Vec3 m{std::fabs(h.x), h.y, h.z};
      const double cheek = exact::Exp(-Length(m - Vec3{3.6, -3.2, 6.6}) * 0.75);
      const double nose = exact::Exp(-Length(h - Vec3{0.0, -3.3, 10.3}) * 1.4);
      const double ear = exact::Exp(-Length(m - Vec3{7.3, -0.7, -0.7}) * 0.6);
      albedo = albedo + Vec3{0.10, -0.04, -0.03} * (cheek + 0.6 * nose + 0.7 * ear);
      albedo = albedo + Vec3{0.03, 0.03, 0.02} * SmoothStep(1.5, 5.0, h.y);
      wrap = 0.5;
      shine = 0.10;
      shine_power = 24.0;
      // The lips' colour fades into the skin round them.
      const double lips = sitter.LipShare(p);
      albedo = Mix(albedo, Vec3{0.72, 0.24, 0.23}, lips);
      shine = Lerp(shine, 0.16, lips);
      albedo = Mix(albedo, Vec3{0.16, 0.085, 0.05}, 0.85 * sitter.BrowShare(p));
      albedo = Mix(albedo, Vec3{0.08, 0.04, 0.03}, 0.9 * sitter.LashShare(p));
      break;
    }
    case SitterMaterial::kLips:
      albedo = {0.72, 0.22, 0.22};
      wrap = 0.3;
      shine = 0.18;
      shine_power = 40.0;
      break;
    case SitterMaterial::kEyeWhite: {
      // The gaze is turned towards the painter, whatever the head does.
      const int eye = h.x < 0.0 ? 0 : 1;
      const Vec3 centre = sitter.EyeCentre(eye);
      const Vec3 camera_head = sitter.ToHead(sitter.camera());
      const Vec3 gaze = Normalize(camera_head - centre);
      const double toward = Dot(Normalize(h - centre), gaze);
      albedo = {0.52, 0.48, 0.44};
      if (toward > exact::Cos(0.7)) albedo = {0.17, 0.11, 0.06};
      if (toward > exact::Cos(0.2)) albedo = {0.015, 0.01, 0.01};
      shine = 0.9;
      shine_power = 120.0;
      break;
    }
    case SitterMaterial::kHair: {
      albedo = {0.10, 0.048, 0.024};
      const Vec3 lock = FractalNoise3(h.x * 0.6, h.y * 0.6, h.z * 0.6, 3, 11) * Vec3{0.10, 0.06, 0.03};
      albedo = albedo + lock;
      // Strands run from the hairline round to the knot; their sheen is a
      // band across them, where the half vector is across the strand.
      const Vec3 knot_world = sitter.HeadDirectionToWorld(Sitter::KnotCentre() - h);
      Vec3 tangent = Normalize(knot_world - n * Dot(knot_world, n));
      const Vec3 half = Normalize(kKeyDirection + view);
      const double across = Dot(tangent, half);
      const double sheen = exact::Pow(std::sqrt(std::max(0.0, 1.0 - across * across)), 30.0);
      albedo = albedo + Vec3{0.9, 0.6, 0.35} * (0.22 * sheen * shadow);
      wrap = 0.2;
      stroke = tangent;
      break;
    }
    case SitterMaterial::kDress: {
      // Deep blue velvet, against the warm skin and hair.
      albedo = {0.012, 0.018, 0.06};
      shine = 0.08;
      shine_power = 8.0;
      const Vec3 up{0.0, 1.0, 0.0};
      stroke = Normalize(up - n * Dot(up, n));
      break;
    }
    case SitterMaterial::kChemise:
      albedo = {0.80, 0.77, 0.68};
      wrap = 0.3;
      break;
    case SitterMaterial::kPearl:
      albedo = {0.80, 0.79, 0.75};
      shine = 1.4;
      shine_power = 60.0;
      break;
  }

  // Light that wraps a little round a soft form, redder where it does, as
  // it does in skin.
  const double direct = Clamp01((key_facing + wrap) / (1.0 + wrap));
  const double bare = Clamp01(key_facing);
  const Vec3 scatter{1.0, 0.62, 0.5};
  const Vec3 key_light = Mix(scatter * direct, Vec3{bare, bare, bare}, 0.55) * shadow;
  Vec3 colour = albedo * (kKeyColour * key_light);
  colour = colour + albedo * kFillColour * (fill * occlusion);
  colour = colour + albedo * kBounceColour * (Clamp01(Dot(n, kBounceDirection) * 0.6 + 0.4) * occlusion);
  colour = colour + albedo * Vec3{0.05, 0.034, 0.026} * occlusion;
  // The rim takes the surface's own colour, so the shadowed edge glows
  // warm on skin and stays dark on velvet.
  colour = colour + kRimColour * albedo * (rim * occlusion);
  colour = colour + kKeyColour * (shine * Specular(n, kKeyDirection, view, shine_power) * shadow);
  // The face, from the brows to the chin: its features are small at this
  // size, and the likeness lives in them.
  double importance = 1.0;
  const bool facial = material == SitterMaterial::kSkin || material == SitterMaterial::kLips ||
                      material == SitterMaterial::kEyeWhite;
  if (facial && h.y > -11.0 && h.y < 3.5 && h.z > 3.0) importance = 4.0;
  return {colour, stroke, importance};
}

}  // namespace

SitterRender RenderSitter(int scale) {
  const Sitter sitter;
  const PicturePoint shift = FrameShift(sitter);
  const int width = kPictureWidth * scale;
  const int height = kPictureHeight * scale;
  SitterRender render{ColourImage(width, height), ValueImage(width, height), ColourImage(width, height),
                      ValueImage(width, height)};
  auto render_rows = [&](int first_row, int row_step) {
    for (int py = first_row; py < height; py += row_step) {
      for (int px = 0; px < width; ++px) {
        const double sx = (px + 0.5) / scale - shift.x - kPictureWidth / 2.0;
        const double sy = (kPictureHeight / 2.0 - ((py + 0.5) / scale - shift.y)) * kPixelAspect;
        const Vec3 ray = Normalize({sx / kFocalLength, sy / kFocalLength, -1.0});
        const Hit hit = March(sitter, sitter.camera(), ray);
        if (!hit.found) continue;
        const Shading shading = Shade(sitter, hit.position, ray);
        render.colour.at(px, py) = shading.colour;
        render.coverage.at(px, py) = 1.0;
        render.importance.at(px, py) = shading.importance;
        // The stroke's direction on the picture: rows run downwards, and a
        // row is 1.2 times taller than a column is wide.
        const Vec3 s = shading.stroke;
        const Vec3 on_picture{s.x, -s.y / kPixelAspect, 0.0};
        render.stroke_direction.at(px, py) = Length(on_picture) > 0.2 ? Normalize(on_picture) : Vec3{};
      }
    }
  };
  // Every pixel depends on nothing but its own ray, and each thread owns
  // its rows outright: the picture is the same however many threads share
  // the work, or whatever order they finish in.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> workers;
  for (unsigned t = 1; t < threads; ++t) workers.emplace_back(render_rows, static_cast<int>(t), static_cast<int>(threads));
  render_rows(0, static_cast<int>(threads));
  for (std::thread& worker : workers) worker.join();
  return render;
}

}  // namespace prism::artgen
