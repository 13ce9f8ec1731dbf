/*
 * Builds the palette block and the mixed block by copying generated pieces to their offsets in
 * zero-filled buffers, and takes the picture block straight from the portrait's pixels.
 * LayOutMixedBlock derives the offsets and sizes from the module's size, and BuildBuiltinBlocks
 * uses that result both to size the mixed block and to place its pieces. The pieces are generated
 * first, because the blocks are copies of them.
 */
#include "builtin_blocks.h"

#include <algorithm>

#include "ball_mesh.h"
#include "banner.h"
#include "flat_mesh.h"
#include "scene_palettes.h"

namespace prism::artgen {
namespace {

// Rounds up to a multiple of 16 and leaves a multiple as it is: 884 becomes 896.
std::uint32_t AlignToParagraph(std::uint32_t offset) { return (offset + 15u) & ~15u; }

// Overwrites without growing the block, which must already hold offset + size bytes.
void Place(std::vector<std::uint8_t>& block, std::uint32_t offset, const std::uint8_t* bytes, std::size_t size) {
  std::copy(bytes, bytes + size, block.begin() + offset);
}

template <typename Bytes>
void Place(std::vector<std::uint8_t>& block, std::uint32_t offset, const Bytes& bytes) {
  Place(block, offset, bytes.data(), bytes.size());
}

}  // namespace

MixedBlockLayout LayOutMixedBlock(std::uint32_t music_module_size) {
  MixedBlockLayout layout;
  layout.glow_sprite_size = kGlowSize * kGlowSize;
  layout.music_module_size = music_module_size;
  layout.first_banner_offset = AlignToParagraph(layout.music_module_offset + music_module_size);
  layout.first_banner_size = kBannerWidth * kFirstBannerLines;
  layout.second_banner_offset = layout.first_banner_offset + layout.first_banner_size;
  layout.second_banner_size = kBannerWidth * kSecondBannerLines;
  layout.flat_object_offset = layout.second_banner_offset + layout.second_banner_size;
  // Must agree with the length SerializeObject returns, since the bytes are later placed by their
  // own length: 4 bytes plus 12 a vertex and 6 a face.
  layout.flat_object_size = 4 + 12 * kFlatVertexCount + 6 * kFlatFaceCount;
  layout.ball_object_offset = layout.flat_object_offset + layout.flat_object_size;
  // The counts fit a closed triangle mesh, F = 2V - 4: 8 segments and 4 rings would give 34
  // vertices, 64 faces and 4 + 408 + 384 = 796 bytes.
  constexpr std::uint32_t kBallVertices = kBallSegments * kBallRings + 2;
  constexpr std::uint32_t kBallFaces = 2 * kBallSegments * kBallRings;
  layout.ball_object_size = 4 + 12 * kBallVertices + 6 * kBallFaces;
  layout.total_size = layout.ball_object_offset + layout.ball_object_size + kMixedTailBytes;
  return layout;
}

BuiltinBlocks BuildBuiltinBlocks(const std::vector<std::uint8_t>& music_module) {
  BuiltinBlocks blocks;
  blocks.portrait = PaintPortrait();
  blocks.ball_texture = BuildBallTexture();
  blocks.glow_sprite = BuildGlowSprite();
  blocks.first_banner = BuildFirstBanner();
  blocks.second_banner = BuildSecondBanner();
  blocks.flat_object = BuildFlatObject();
  blocks.ball_object = BuildBallObject();

  blocks.picture = blocks.portrait.pixels;

  blocks.palettes.assign(kPaletteBlockBytes, 0);
  Place(blocks.palettes, kOpeningPaletteOffset, OpeningPalette());
  Place(blocks.palettes, kRipplePaletteOffset, RipplePalette());
  Place(blocks.palettes, kInterferencePaletteOffset, InterferencePalette());
  Place(blocks.palettes, kPlasmaPaletteOffset, PlasmaPalette());
  Place(blocks.palettes, kWavePaletteOffset, WavePalette());
  Place(blocks.palettes, kBumpLightPaletteOffset, BumpLightPalette());
  Place(blocks.palettes, kBallTextureOffset, blocks.ball_texture);
  Place(blocks.palettes, kPicturePaletteOffset, blocks.portrait.palette);

  blocks.layout = LayOutMixedBlock(static_cast<std::uint32_t>(music_module.size()));
  const MixedBlockLayout& layout = blocks.layout;
  // Bytes no piece covers stay zero, which gives the alignment padding and the tail.
  blocks.mixed.assign(layout.total_size, 0);
  Place(blocks.mixed, layout.glow_sprite_offset, blocks.glow_sprite);
  Place(blocks.mixed, layout.music_module_offset, music_module);
  Place(blocks.mixed, layout.first_banner_offset, blocks.first_banner);
  Place(blocks.mixed, layout.second_banner_offset, blocks.second_banner);
  Place(blocks.mixed, layout.flat_object_offset, SerializeObject(blocks.flat_object));
  Place(blocks.mixed, layout.ball_object_offset, SerializeObject(blocks.ball_object));
  return blocks;
}

}  // namespace prism::artgen
