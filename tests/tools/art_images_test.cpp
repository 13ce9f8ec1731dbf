// The images: the portrait, the ball texture, the glow sprite and the two
// banners, in their sizes and value ranges.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "art_generated.h"
#include "banner.h"

namespace prism::artgen {
namespace {

using testing::GeneratedBlocks;

int GreyLevel(const PaletteBytes& palette, std::uint8_t index) {
  // As the relief map takes it from the picture.
  const std::size_t at = static_cast<std::size_t>(index) * 3;
  return ((palette[at] + palette[at + 1] + palette[at + 2]) / 3) * 4;
}

TEST(ArtPicture, GroundCoversAboutThreeQuarters) {
  const auto& picture = GeneratedBlocks().picture;
  const double ground = static_cast<double>(std::count(picture.begin(), picture.end(), 0)) / picture.size();
  EXPECT_GT(ground, 0.70);
  EXPECT_LT(ground, 0.80);
  // Colour 0 is black, so the ground is the lowest level of the relief.
  const PaletteBytes& palette = GeneratedBlocks().portrait.palette;
  EXPECT_EQ(palette[0] + palette[1] + palette[2], 0);
}

TEST(ArtPicture, PaintUsesAboutAHundredColoursNumberedFromOne) {
  const BuiltinBlocks& b = GeneratedBlocks();
  const std::set<std::uint8_t> used(b.picture.begin(), b.picture.end());
  ASSERT_TRUE(used.count(0));
  const int paint = static_cast<int>(used.size()) - 1;
  EXPECT_GE(paint, 90);
  EXPECT_LE(paint, 110);
  EXPECT_EQ(paint, b.portrait.colours_used);
  // Entries 1 to n, without gaps.
  EXPECT_EQ(*used.rbegin(), paint);
}

TEST(ArtPicture, FigureIsInTheMiddleAndModelledInLight) {
  const BuiltinBlocks& b = GeneratedBlocks();
  long sum_x = 0;
  long sum_y = 0;
  long count = 0;
  std::set<int> levels;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t p = b.picture[static_cast<std::size_t>(y * 320 + x)];
      if (p == 0) continue;
      sum_x += x;
      sum_y += y;
      ++count;
      levels.insert(GreyLevel(b.portrait.palette, p));
    }
  }
  ASSERT_GT(count, 0);
  // The zoom scene enlarges the centre: the figure is there.
  EXPECT_NEAR(static_cast<double>(sum_x) / count, 160.0, 30.0);
  EXPECT_NEAR(static_cast<double>(sum_y) / count, 110.0, 30.0);
  EXPECT_NE(b.picture[100 * 320 + 160], 0);
  // Enough grey levels for the bump scene to find relief, none past 252.
  EXPECT_GE(levels.size(), 30u);
  EXPECT_LE(*levels.rbegin(), 252);
  EXPECT_GE(*levels.rbegin(), 150);
}

TEST(ArtBallTexture, ReflectsSkyAboveAndFloorBelowInLevelsUpTo36) {
  const BallTexture& t = GeneratedBlocks().ball_texture;
  EXPECT_EQ(*std::max_element(t.begin(), t.end()), kBallTextureMax);
  EXPECT_LE(*std::min_element(t.begin(), t.end()), 6);
  long top = 0;
  long bottom = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      top += t[static_cast<std::size_t>(y * 64 + x)];
      bottom += t[static_cast<std::size_t>((63 - y) * 64 + x)];
    }
  }
  EXPECT_GT(top, bottom + 32 * 64 * 5);
}

TEST(ArtGlowSprite, PeaksAtItsCentreAndIsZeroAtTheRimAndLastRow) {
  const GlowSprite& s = GeneratedBlocks().glow_sprite;
  auto at = [&](int row, int column) { return s[static_cast<std::size_t>(row * kGlowSize + column)]; };
  EXPECT_EQ(at(13, 13), 15);
  EXPECT_EQ(*std::max_element(s.begin(), s.end()), 15);
  for (int i = 0; i < kGlowSize; ++i) {
    EXPECT_EQ(at(0, i), 0) << i;
    EXPECT_EQ(at(27, i), 0) << i;
    EXPECT_EQ(at(i, 0), 0) << i;
    EXPECT_EQ(at(i, 27), 0) << i;
  }
  // Falling off from the centre in every direction.
  for (int d = 0; d < 12; ++d) {
    EXPECT_GE(at(13, 13 + d), at(13, 14 + d)) << d;
    EXPECT_GE(at(13, 13 - d), at(13, 12 - d)) << d;
    EXPECT_GE(at(13 + d, 13), at(14 + d, 13)) << d;
    EXPECT_GE(at(13 - d, 13), at(12 - d, 13)) << d;
  }
}

struct BannerCase {
  const std::vector<std::uint8_t>* pixels;
  int lines;
};

TEST(ArtBanners, AreCrispOneColourLetteringOfTheirSizes) {
  const BuiltinBlocks& b = GeneratedBlocks();
  const BannerCase cases[] = {{&b.first_banner, kFirstBannerLines}, {&b.second_banner, kSecondBannerLines}};
  for (const BannerCase& c : cases) {
    SCOPED_TRACE(c.lines);
    ASSERT_EQ(c.pixels->size(), static_cast<std::size_t>(320 * c.lines));
    int ink = 0;
    int left = 320;
    int right = -1;
    for (int y = 0; y < c.lines; ++y) {
      for (int x = 0; x < 320; ++x) {
        const std::uint8_t p = (*c.pixels)[static_cast<std::size_t>(y * 320 + x)];
        ASSERT_TRUE(p == 0 || p == 255) << x << "," << y;
        if (p == 255) {
          ++ink;
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    EXPECT_GT(ink, 300);
    EXPECT_LT(ink, 320 * c.lines / 3);
    // A line of lettering across the screen, centred.
    EXPECT_GT(right - left, 150);
    EXPECT_NEAR((left + right) / 2.0, 160.0, 4.0);
  }
}

}  // namespace
}  // namespace prism::artgen
