// prism's desktop icon: one round shape on a transparent ground at every
// size, with the ball's dark blue and the glows' white in it, and the same
// picture at 16 pixels as at 256.
#include "app_icon.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace prism::artgen {
namespace {

struct Pixel {
  int red, green, blue, alpha;
};

Pixel At(const RgbaImage& image, int x, int y) {
  const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.size + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// The mean colour of the opaque part, weighted by coverage.
std::array<double, 3> MeanColour(const RgbaImage& image) {
  std::array<double, 3> sum{};
  double weight = 0;
  for (int y = 0; y < image.size; ++y) {
    for (int x = 0; x < image.size; ++x) {
      const Pixel p = At(image, x, y);
      sum[0] += p.red * p.alpha;
      sum[1] += p.green * p.alpha;
      sum[2] += p.blue * p.alpha;
      weight += p.alpha;
    }
  }
  for (double& component : sum) component /= weight;
  return sum;
}

class AppIconSize : public ::testing::TestWithParam<int> {};

TEST_P(AppIconSize, IsOneDiscOnATransparentGround) {
  const int size = GetParam();
  const RgbaImage icon = PaintAppIcon(size);
  ASSERT_EQ(icon.pixels.size(), static_cast<std::size_t>(size) * size * 4);
  EXPECT_EQ(At(icon, size / 2, size / 2).alpha, 255);
  const double radius = size / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double distance = std::hypot(x + 0.5 - radius, y + 0.5 - radius);
      // Nothing outside the inscribed circle (the rim pixel may be partly covered).
      if (distance > radius + 0.5) {
        EXPECT_EQ(At(icon, x, y).alpha, 0) << x << "," << y;
      } else if (distance < radius * 0.85) {
        EXPECT_EQ(At(icon, x, y).alpha, 255) << x << "," << y;
      }
    }
  }
}

TEST_P(AppIconSize, IsThePictureOfTheLargestSizeScaledDown) {
  const std::array<double, 3> large = MeanColour(PaintAppIcon(256));
  const std::array<double, 3> small = MeanColour(PaintAppIcon(GetParam()));
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(small[c], large[c], 6.0) << "component " << c;
}

INSTANTIATE_TEST_SUITE_P(Sizes, AppIconSize, ::testing::ValuesIn(kIconSizes),
                         [](const auto& info) { return std::to_string(info.param) + "px"; });

TEST(AppIcon, ShowsTheDarkBallAndTheWhiteGlows) {
  const RgbaImage icon = PaintAppIcon(256);
  int glow = 0;
  int ball = 0;
  for (int y = 0; y < icon.size; ++y) {
    for (int x = 0; x < icon.size; ++x) {
      const Pixel p = At(icon, x, y);
      if (p.alpha != 255) continue;
      if (p.red > 230 && p.green > 230 && p.blue > 230) ++glow;
      if (p.blue > 2 * p.red + 20 && p.blue < 200) ++ball;
    }
  }
  const int area = icon.size * icon.size;
  EXPECT_GT(glow, area / 100) << "the glows are missing";
  EXPECT_GT(ball, area / 4) << "the ball is missing";
}

}  // namespace
}  // namespace prism::artgen
