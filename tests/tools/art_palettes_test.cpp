// The scene palettes: 6-bit components, and smooth ramps over the values
// that each scene's buffers hold, since the scenes blur, average and emboss
// those values.

#include <gtest/gtest.h>

#include <cstdlib>

#include "art_generated.h"

namespace prism::artgen {
namespace {

using testing::GeneratedBlocks;

struct Rgb {
  int r, g, b;
  int sum() const { return r + g + b; }
};

Rgb EntryAt(std::uint32_t palette_offset, int index) {
  const auto& p = GeneratedBlocks().palettes;
  const std::size_t at = palette_offset + static_cast<std::size_t>(index) * 3;
  return {p[at], p[at + 1], p[at + 2]};
}

TEST(ArtPalettes, EveryComponentIsSixBits) {
  for (std::uint32_t offset : {0x0000u, 0x0300u, 0x0600u, 0x0900u, 0x0C00u, 0x0F00u, 0x2200u}) {
    for (int i = 0; i < 256; ++i) {
      const Rgb c = EntryAt(offset, i);
      EXPECT_LE(c.r, 63) << offset << " " << i;
      EXPECT_LE(c.g, 63) << offset << " " << i;
      EXPECT_LE(c.b, 63) << offset << " " << i;
    }
  }
}

struct Ramp {
  std::uint32_t offset;
  int first;
  int last;
  int min_rise;  // brightness (sum of components) gained from first to last
};

TEST(ArtPalettes, RampsRiseSmoothlyOverTheirScenesValues) {
  const Ramp ramps[] = {
      {0x0000, 0, 73, 150},   // ball texture and light spot
      {0x0300, 1, 255, 150},  // ripple landscape
      {0x0600, 0, 254, 150},  // interference relief
      {0x0900, 1, 255, 150},  // plasma
      {0x0F00, 0, 123, 130},  // bump light
  };
  for (const Ramp& ramp : ramps) {
    SCOPED_TRACE(ramp.offset);
    for (int i = ramp.first; i < ramp.last; ++i) {
      const Rgb a = EntryAt(ramp.offset, i);
      const Rgb b = EntryAt(ramp.offset, i + 1);
      // Every component rises or stays, by a few levels at most.
      EXPECT_GE(b.r, a.r) << i;
      EXPECT_GE(b.g, a.g) << i;
      EXPECT_GE(b.b, a.b) << i;
      EXPECT_LE(b.r - a.r, 4) << i;
      EXPECT_LE(b.g - a.g, 4) << i;
      EXPECT_LE(b.b - a.b, 4) << i;
    }
    EXPECT_GE(EntryAt(ramp.offset, ramp.last).sum() - EntryAt(ramp.offset, ramp.first).sum(), ramp.min_rise);
  }
}

TEST(ArtPalettes, OpeningPaletteRunsFromBlackThroughBlueToWhite) {
  const Rgb black = EntryAt(0x0000, 0);
  EXPECT_EQ(black.sum(), 0);
  const Rgb blue = EntryAt(0x0000, 24);
  EXPECT_GT(blue.b, blue.r + 15);
  EXPECT_GT(blue.b, blue.g + 10);
  const Rgb white = EntryAt(0x0000, 73);
  EXPECT_GE(white.r, 58);
  EXPECT_GE(white.g, 58);
  EXPECT_GE(white.b, 60);
  // The banners' colour.
  const Rgb banner = EntryAt(0x0000, 255);
  EXPECT_EQ(banner.r, 59);
  EXPECT_EQ(banner.g, 59);
  EXPECT_EQ(banner.b, 63);
}

TEST(ArtPalettes, SceneAnchorsSitWhereTheScenesPutThem) {
  // 129 is the ripple scene's flat ground: a mid tone between the hollows
  // and the crests.
  const Rgb ground = EntryAt(0x0300, 129);
  EXPECT_GT(ground.sum(), EntryAt(0x0300, 60).sum() + 20);
  EXPECT_LT(ground.sum(), EntryAt(0x0300, 220).sum() - 40);
  // The interference relief: 0 black, 128 (flat) a mid tone.
  EXPECT_EQ(EntryAt(0x0600, 0).sum(), 0);
  EXPECT_GT(EntryAt(0x0600, 128).sum(), 45);
  EXPECT_LT(EntryAt(0x0600, 128).sum(), 130);
  // The plasma's white-hot end is the last scene's banner colour.
  const Rgb hot = EntryAt(0x0900, 255);
  EXPECT_GE(hot.r, 56);
  EXPECT_GE(hot.g, 56);
  EXPECT_GE(hot.b, 40);
  // The bump light is black where there is no light.
  EXPECT_EQ(EntryAt(0x0F00, 0).sum(), 0);
}

TEST(ArtPalettes, WavePaletteIsAClosedCycleFromAlmostBlack) {
  for (int i = 0; i < 256; ++i) {
    const Rgb a = EntryAt(0x0C00, i);
    const Rgb b = EntryAt(0x0C00, (i + 1) % 256);
    EXPECT_LE(std::abs(b.r - a.r), 4) << i;
    EXPECT_LE(std::abs(b.g - a.g), 4) << i;
    EXPECT_LE(std::abs(b.b - a.b), 4) << i;
  }
  EXPECT_LE(EntryAt(0x0C00, 0).sum(), 6);
  int brightest = 0;
  for (int i = 0; i < 256; ++i) brightest = std::max(brightest, EntryAt(0x0C00, i).sum());
  EXPECT_GT(brightest, 120);
}

}  // namespace
}  // namespace prism::artgen
