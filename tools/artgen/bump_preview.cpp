/*
 * Renders one still of the bump scene from the finished blocks. The picture's colours become a
 * relief, whose slopes shift the lookup into a light map and so give a light level for each screen
 * pixel. A second pass reads the picture through the zoom and blends each pixel from its light
 * colour towards its picture colour. The light is worked out in unzoomed coordinates; only the
 * picture is magnified.
 */
#include "bump_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "portrait.h"
#include "scene_palettes.h"

namespace prism::artgen {
namespace {

constexpr int kStep = 15;

std::uint8_t Level(const std::vector<std::uint8_t>& palettes, std::uint32_t offset, int index, int component) {
  return palettes[offset + static_cast<std::uint32_t>(index) * 3 + static_cast<std::uint32_t>(component)];
}

// The relief: grey level of each pixel's colour, smoothed over 3 x 3 and
// dimmed by a tenth, the outermost pixels as they are.
std::vector<int> Relief(const BuiltinBlocks& blocks) {
  std::vector<int> grey(kPictureBytes);
  for (int i = 0; i < kPictureBytes; ++i) {
    const int p = blocks.picture[static_cast<std::size_t>(i)];
    int sum = 0;
    for (int c = 0; c < 3; ++c) sum += Level(blocks.palettes, kPicturePaletteOffset, p, c);
    // Levels of 63, 62 and 60 average to 61 in whole numbers, which gives 244.
    grey[static_cast<std::size_t>(i)] = (sum / 3) * 4;
  }
  // Smoothing reads grey and writes this copy, so no pixel sees an already smoothed neighbour.
  std::vector<int> relief = grey;
  for (int y = 1; y < kPictureHeight - 1; ++y) {
    for (int x = 1; x < kPictureWidth - 1; ++x) {
      int sum = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) sum += grey[static_cast<std::size_t>((y + dy) * kPictureWidth + x + dx)];
      }
      // Nine values over ten does the dimming: a flat 200 becomes 180.
      relief[static_cast<std::size_t>(y * kPictureWidth + x)] = sum / 10;
    }
  }
  return relief;
}

// The 128 x 128 light map's value at (x, y): the bright disc cut off at 128.
int LightMap(int x, int y) {
  const int r = static_cast<int>(std::lround(std::sqrt(static_cast<double>((x - 64) * (x - 64) + (y - 64) * (y - 64)))));
  const int a = 255 - r / 4;
  const int b = 255 - r;
  int v = a * b / 256;
  for (int k = 0; k < 3; ++k) v = v * b / 256;
  return v > 128 ? v - 128 : 0;
}

// Scales a width of 320 to a height of 200, rounding halves up: 100 gives 63.
int ZoomTable(int k) { return static_cast<int>(std::floor(0.625 * k + 0.5)); }

}  // namespace

RgbImage BumpScenePreview(const BuiltinBlocks& blocks, const BumpView& view) {
  const std::vector<int> relief = Relief(blocks);
  auto relief_at = [&](int x, int y) {
    x = std::clamp(x, 0, kPictureWidth - 1);
    y = std::clamp(y, 0, kPictureHeight - 1);
    return relief[static_cast<std::size_t>(y * kPictureWidth + x)];
  };
  std::vector<int> light(kPictureBytes, 0);
  constexpr int kHalf = 128;
  for (int j = 0; j < 2 * kHalf; ++j) {
    for (int i = 0; i < 2 * kHalf; ++i) {
      const int x = view.light_x + i;
      const int y = view.light_y + j;
      if (x < 0 || x >= kPictureWidth || y < 0 || y >= kPictureHeight) continue;
      const int gx = relief_at(x + 1, y) - relief_at(x - 1, y);
      const int gy = relief_at(x, y + 1) - relief_at(x, y - 1);
      // The slope moves the bright spot: with gx = 10 the peak lies at i = 138, so ground rising
      // to the right is brightest right of the light's centre. Distance 0 maps to 64, the map's
      // centre, and 128 or more to 0.
      int ex = std::abs((i - kHalf) - gx);
      int ey = std::abs((j - kHalf) - gy);
      ex = ex > kHalf ? 0 : (kHalf - ex) / 2;
      ey = ey > kHalf ? 0 : (kHalf - ey) / 2;
      int& out = light[static_cast<std::size_t>(y * kPictureWidth + x)];
      out = (out + LightMap(ex, ey)) % 256;
    }
  }
  // At zoom 40, a = 25 and b = h = 150, so rows 25 to 174 and columns 40 to 279 fill the screen.
  const int a = ZoomTable(view.zoom);
  const int b = ZoomTable(320 - 2 * view.zoom);
  const int h = ((320 - 2 * view.zoom) * 200) / 320;
  RgbImage image(kPictureWidth, kPictureHeight);
  for (int r = 0; r < kPictureHeight; ++r) {
    for (int c = 0; c < kPictureWidth; ++c) {
      const int picture = blocks.picture[static_cast<std::size_t>(((b * r) / 200 + a) * 320 + (h * c) / 200 + view.zoom)];
      const int lit = light[static_cast<std::size_t>(r * kPictureWidth + c)];
      std::uint8_t rgb[3];
      for (int k = 0; k < 3; ++k) {
        const int from = Level(blocks.palettes, kBumpLightPaletteOffset, lit, k);
        const int to = Level(blocks.palettes, kPicturePaletteOffset, picture, k);
        // Stops at the target if it is nearer than a full step: 60 towards 20 gives 45, but 20
        // towards 30 gives 30.
        const int shown = from > to ? std::max(to, from - kStep) : std::min(to, from + kStep);
        // Widens six bits to eight by repeating the top two, so 63 becomes 255 and not 252.
        rgb[k] = static_cast<std::uint8_t>((shown << 2) | (shown >> 4));
      }
      image.Set(c, r, rgb[0], rgb[1], rgb[2]);
    }
  }
  return image;
}

}  // namespace prism::artgen
