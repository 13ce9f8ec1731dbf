#include "app_icon.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "ball_texture.h"
#include "glow_sprite.h"
#include "scene_palettes.h"

namespace prism::artgen {
namespace {

constexpr double kPi = 3.14159265358979323846;
// In units of the icon's half width: the ball, and the circle the glows
// stand on (the three arm tips of the first scene's star, 120 degrees
// apart, the first one up and to the left as in the opening still). The
// glows stay inside the ball, so that the icon's outline is one circle.
constexpr double kBallRadius = 0.94;
constexpr double kGlowCircle = 0.56;
constexpr double kGlowRadius = 0.36;
constexpr double kFirstGlowDegrees = 110.0;
// The scene adds the sprite's level 0 to 15 times ten to the picture.
constexpr double kGlowIntensity = 10.0;
// Each pixel is the mean of 4 x 4 samples, so the rim is smooth at 16 x 16.
constexpr int kSamples = 4;

struct Sample {
  double index = 0.0;  // into the opening palette
  bool covered = false;
};

// Bilinear, as the texture is only 64 x 64 and the icon up to 256 wide.
double TextureAt(const BallTexture& texture, double column, double row) {
  column = std::clamp(column, 0.0, kBallTextureSize - 1.0);
  row = std::clamp(row, 0.0, kBallTextureSize - 1.0);
  const int c0 = static_cast<int>(column);
  const int r0 = static_cast<int>(row);
  const int c1 = std::min(c0 + 1, kBallTextureSize - 1);
  const int r1 = std::min(r0 + 1, kBallTextureSize - 1);
  const double fc = column - c0;
  const double fr = row - r0;
  auto at = [&](int c, int r) { return static_cast<double>(texture[static_cast<std::size_t>(r * kBallTextureSize + c)]); };
  return (at(c0, r0) * (1 - fc) + at(c1, r0) * fc) * (1 - fr) + (at(c0, r1) * (1 - fc) + at(c1, r1) * fc) * fr;
}

double GlowAt(const GlowSprite& glow, double dx, double dy) {
  // The sprite's rows are squeezed for the screen's tall pixels; the icon's
  // pixels are square, so its rows are stretched back by the same 1.2.
  const double column = kGlowCentre + dx / kGlowRadius * kGlowCentre;
  const double row = kGlowCentre + dy / kGlowRadius * kGlowCentre / 1.2;
  if (column < 0 || row < 0 || column > kGlowSize - 1 || row > kGlowSize - 1) return 0.0;
  const int c0 = static_cast<int>(column);
  const int r0 = static_cast<int>(row);
  const int c1 = std::min(c0 + 1, kGlowSize - 1);
  const int r1 = std::min(r0 + 1, kGlowSize - 1);
  const double fc = column - c0;
  const double fr = row - r0;
  auto at = [&](int c, int r) { return static_cast<double>(glow[static_cast<std::size_t>(r * kGlowSize + c)]); };
  return (at(c0, r0) * (1 - fc) + at(c1, r0) * fc) * (1 - fr) + (at(c0, r1) * (1 - fc) + at(c1, r1) * fc) * fr;
}

// (x, y) from -1 to 1, y downwards.
Sample SampleAt(const BallTexture& texture, const GlowSprite& glow, double x, double y) {
  Sample sample;
  const double r2 = (x * x + y * y) / (kBallRadius * kBallRadius);
  if (r2 <= 1.0) {
    // The texture is indexed by the surface normal as the viewer sees it.
    const double nx = x / kBallRadius;
    const double ny = y / kBallRadius;
    sample.index = TextureAt(texture, (nx + 1.0) / 2.0 * (kBallTextureSize - 1), (ny + 1.0) / 2.0 * (kBallTextureSize - 1));
    sample.covered = true;
  }
  for (int tip = 0; tip < 3; ++tip) {
    const double angle = (kFirstGlowDegrees + 120.0 * tip) * kPi / 180.0;
    const double level = GlowAt(glow, x - kGlowCircle * std::cos(angle), y + kGlowCircle * std::sin(angle));
    if (level <= 0.0) continue;
    sample.index += level * kGlowIntensity;
    sample.covered = true;
  }
  return sample;
}

}  // namespace

RgbaImage PaintAppIcon(int size) {
  const BallTexture texture = BuildBallTexture();
  const GlowSprite glow = BuildGlowSprite();
  const PaletteBytes palette = OpeningPalette();
  RgbaImage image{size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4, 0)};
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      double red = 0, green = 0, blue = 0;
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = (px + (sx + 0.5) / kSamples) / size * 2.0 - 1.0;
          const double y = (py + (sy + 0.5) / kSamples) / size * 2.0 - 1.0;
          const Sample sample = SampleAt(texture, glow, x, y);
          if (!sample.covered) continue;
          // Between two palette entries, as the ramp is smooth; the glows
          // saturate at the top of the ramp instead of wrapping as the
          // scene's bytes do.
          const double index = std::clamp(sample.index, 0.0, 254.0);
          const int i0 = static_cast<int>(index);
          const double f = index - i0;
          const auto level = [&](int component) {
            return palette[static_cast<std::size_t>(i0 * 3 + component)] * (1 - f) +
                   palette[static_cast<std::size_t>((i0 + 1) * 3 + component)] * f;
          };
          red += level(0);
          green += level(1);
          blue += level(2);
          ++covered;
        }
      }
      if (covered == 0) continue;
      std::uint8_t* out = &image.pixels[(static_cast<std::size_t>(py) * size + px) * 4];
      // Colour is the mean over the covered samples; coverage is the alpha.
      const auto byte = [&](double sum) { return static_cast<std::uint8_t>(std::lround(sum / covered * 255.0 / 63.0)); };
      out[0] = byte(red);
      out[1] = byte(green);
      out[2] = byte(blue);
      out[3] = static_cast<std::uint8_t>(std::lround(covered * 255.0 / (kSamples * kSamples)));
    }
  }
  return image;
}

bool WriteRgbaPng(const std::filesystem::path& path, const RgbaImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.size);
  png.height = static_cast<png_uint_32>(image.size);
  png.format = PNG_FORMAT_RGBA;
  const bool written = png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return written;
}

}  // namespace prism::artgen
