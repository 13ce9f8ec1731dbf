// The three blocks' sizes and layout, the placement of every piece, and the
// generator's determinism.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "art_generated.h"
#include "banner.h"
#include "music/compose.h"
#include "runtime/builtin_data.h"

namespace prism::artgen {
namespace {

using testing::GeneratedBlocks;

TEST(ArtBlocks, BlocksHaveTheirFormatSizes) {
  const BuiltinBlocks& blocks = GeneratedBlocks();
  EXPECT_EQ(blocks.picture.size(), 64'000u);
  // 9,472 is 2500h, so the picture palette, which starts at 2200h, has the last 300h bytes of the
  // block.
  EXPECT_EQ(blocks.palettes.size(), 9'472u);
  EXPECT_EQ(blocks.mixed.size(), blocks.layout.total_size);
}

TEST(ArtBlocks, MixedLayoutFollowsTheModuleSize) {
  struct Case {
    std::uint32_t module_size;
    std::uint32_t first_banner;
  };
  // The show's own module fills 14,544 bytes and so puts the banner at
  // 3BE0h; any other size moves everything after it, paragraph-aligned.
  const Case cases[] = {{14'544, 0x3BE0}, {14'545, 0x3BF0}, {1, 0x0320}, {16, 0x0320}, {20'000, 0x5130}};
  // The module starts at 0310h (784), and the banner at the next multiple of 16 after its end. 784
  // + 14,544 = 15,328 is 3BE0h exactly; one byte more rounds up to 3BF0h. Sizes 1 and 16 both give
  // 0320h, as 785 rounds up to 800 and 784 + 16 is 800 already.
  for (const Case& c : cases) {
    const MixedBlockLayout l = LayOutMixedBlock(c.module_size);
    SCOPED_TRACE(c.module_size);
    EXPECT_EQ(l.glow_sprite_offset, 0u);
    EXPECT_EQ(l.glow_sprite_size, 784u);
    EXPECT_EQ(l.music_module_offset, 0x0310u);
    EXPECT_EQ(l.music_module_size, c.module_size);
    EXPECT_EQ(l.first_banner_offset, c.first_banner);
    EXPECT_EQ(l.first_banner_size, 12'160u);
    // From here on the pieces follow each other with no padding, so a change in one size shifts
    // all later offsets by the same amount.
    EXPECT_EQ(l.second_banner_offset, l.first_banner_offset + 12'160u);
    EXPECT_EQ(l.second_banner_size, 14'400u);
    EXPECT_EQ(l.flat_object_offset, l.second_banner_offset + 14'400u);
    EXPECT_EQ(l.flat_object_size, 12'940u);
    EXPECT_EQ(l.ball_object_offset, l.flat_object_offset + 12'940u);
    EXPECT_EQ(l.ball_object_size, 5'308u);
    EXPECT_EQ(l.total_size, l.ball_object_offset + 5'308u + 8u);
  }
  // With a module of the original's size the whole block is the original's.
  EXPECT_EQ(LayOutMixedBlock(14'544).flat_object_offset, 0xA3A0u);
  // 54,828 (D62Ch) + 5,308 for the object + 8 for the tail makes the 60,144 below.
  EXPECT_EQ(LayOutMixedBlock(14'544).ball_object_offset, 0xD62Cu);
  EXPECT_EQ(LayOutMixedBlock(14'544).total_size, 60'144u);
}

TEST(ArtBlocks, PiecesSitAtTheirOffsets) {
  const BuiltinBlocks& b = GeneratedBlocks();
  const MixedBlockLayout& l = b.layout;
  // Copies a range out of the mixed block. The range must lie inside the block, because the
  // iterators are not checked.
  auto piece = [&](std::uint32_t offset, std::size_t size) {
    return std::vector<std::uint8_t>(b.mixed.begin() + offset, b.mixed.begin() + offset + size);
  };
  EXPECT_EQ(piece(l.glow_sprite_offset, l.glow_sprite_size),
            std::vector<std::uint8_t>(b.glow_sprite.begin(), b.glow_sprite.end()));
  // The module is composed afresh here, so this also relies on ComposeShowModule giving the same
  // bytes each time.
  EXPECT_EQ(piece(l.music_module_offset, l.music_module_size), ComposeShowModule());
  EXPECT_EQ(piece(l.first_banner_offset, l.first_banner_size), b.first_banner);
  EXPECT_EQ(piece(l.second_banner_offset, l.second_banner_size), b.second_banner);
  EXPECT_EQ(piece(l.flat_object_offset, l.flat_object_size), SerializeObject(b.flat_object));
  EXPECT_EQ(piece(l.ball_object_offset, l.ball_object_size), SerializeObject(b.ball_object));
  // The gap after the module and the tail are zero.
  for (std::uint32_t i = l.music_module_offset + l.music_module_size; i < l.first_banner_offset; ++i) {
    // Reached only when the module does not end on a multiple of 16; a module of 14,544 bytes
    // leaves no gap and the loop does nothing.
    EXPECT_EQ(b.mixed[i], 0) << i;
  }
  for (std::uint32_t i = l.total_size - 8; i < l.total_size; ++i) EXPECT_EQ(b.mixed[i], 0) << i;

  // This form of std::equal takes its length from the first range, so the palette block must reach
  // at least that far past each offset.
  EXPECT_TRUE(std::equal(b.ball_texture.begin(), b.ball_texture.end(), b.palettes.begin() + 0x1200));
  EXPECT_TRUE(std::equal(b.portrait.palette.begin(), b.portrait.palette.end(), b.palettes.begin() + 0x2200));
  EXPECT_EQ(b.picture, b.portrait.pixels);
}

TEST(ArtBlocks, TwoRunsGiveIdenticalBytes) {
  const BuiltinBlocks& first = GeneratedBlocks();
  // The first set is the one shared by the whole test program and the second is built now, so
  // state left behind by the first run would show up as a difference.
  const BuiltinBlocks second = BuildBuiltinBlocks(ComposeShowModule());
  EXPECT_EQ(first.picture, second.picture);
  EXPECT_EQ(first.palettes, second.palettes);
  EXPECT_EQ(first.mixed, second.mixed);
}

TEST(ArtBlocks, TheProgramEmbedsWhatTheGeneratorMakes) {
  // The build ran the same generator; its bytes are what the runtime sees.
  const BuiltinBlocks& b = GeneratedBlocks();
  // The sizes are compared first because std::equal would otherwise read past the end of a shorter
  // second range.
  const auto same = [](std::span<const std::uint8_t> embedded, const std::vector<std::uint8_t>& made) {
    return embedded.size() == made.size() && std::equal(embedded.begin(), embedded.end(), made.begin());
  };
  EXPECT_TRUE(same(runtime::PictureBlock(), b.picture));
  EXPECT_TRUE(same(runtime::PaletteBlock(), b.palettes));
  EXPECT_TRUE(same(runtime::MixedBlock(), b.mixed));
  EXPECT_TRUE(same(runtime::MusicModuleImage(), ComposeShowModule()));
  EXPECT_TRUE(same(runtime::FirstBanner(), b.first_banner));
  EXPECT_TRUE(same(runtime::SecondBanner(), b.second_banner));
  EXPECT_TRUE(same(runtime::FlatObject(), SerializeObject(b.flat_object)));
  EXPECT_TRUE(same(runtime::BallObject(), SerializeObject(b.ball_object)));
  EXPECT_TRUE(same(runtime::GlowSprite(), std::vector<std::uint8_t>(b.glow_sprite.begin(), b.glow_sprite.end())));
  EXPECT_TRUE(same(runtime::BallTextureImage(), std::vector<std::uint8_t>(b.ball_texture.begin(), b.ball_texture.end())));
  // Addresses are compared here, not contents: the accessors must return views into the embedded
  // blocks, and a copy with equal bytes would fail.
  EXPECT_EQ(runtime::BuiltinPicture().data(), runtime::PictureBlock().data());
  EXPECT_EQ(runtime::BuiltinPalette(runtime::BuiltinPaletteOffset::kPicture).data(),
            runtime::PaletteBlock().data() + 0x2200);
  EXPECT_EQ(runtime::BuiltinPalette(runtime::BuiltinPaletteOffset::kBumpLight).data(),
            runtime::PaletteBlock().data() + 0x0F00);
}

}  // namespace
}  // namespace prism::artgen
