#pragma once
// The three built-in data blocks, assembled from every generated piece in
// the layout the show reads: the picture, the palette block and the mixed
// block. Offsets in the mixed block after the music module follow from the
// module's size, so they are computed here and exported, never assumed.

#include <cstdint>
#include <vector>

#include "ball_texture.h"
#include "glow_sprite.h"
#include "object3d.h"
#include "palette.h"
#include "portrait.h"

namespace prism::artgen {

// The palette block: six scene palettes, the ball texture, the picture's
// palette.
inline constexpr std::uint32_t kOpeningPaletteOffset = 0x0000;
inline constexpr std::uint32_t kRipplePaletteOffset = 0x0300;
inline constexpr std::uint32_t kInterferencePaletteOffset = 0x0600;
inline constexpr std::uint32_t kPlasmaPaletteOffset = 0x0900;
inline constexpr std::uint32_t kWavePaletteOffset = 0x0C00;
inline constexpr std::uint32_t kBumpLightPaletteOffset = 0x0F00;
inline constexpr std::uint32_t kBallTextureOffset = 0x1200;
inline constexpr std::uint32_t kPicturePaletteOffset = 0x2200;
inline constexpr std::uint32_t kPaletteBlockBytes = 0x2500;

// The glow sprite and the module start the mixed block at fixed places.
inline constexpr std::uint32_t kGlowSpriteOffset = 0x0000;
inline constexpr std::uint32_t kMusicModuleOffset = 0x0310;
// The block ends in this many zero bytes.
inline constexpr std::uint32_t kMixedTailBytes = 8;

struct MixedBlockLayout {
  std::uint32_t glow_sprite_offset = kGlowSpriteOffset;
  std::uint32_t glow_sprite_size = 0;
  std::uint32_t music_module_offset = kMusicModuleOffset;
  std::uint32_t music_module_size = 0;
  std::uint32_t first_banner_offset = 0;
  std::uint32_t first_banner_size = 0;
  std::uint32_t second_banner_offset = 0;
  std::uint32_t second_banner_size = 0;
  std::uint32_t flat_object_offset = 0;
  std::uint32_t flat_object_size = 0;
  std::uint32_t ball_object_offset = 0;
  std::uint32_t ball_object_size = 0;
  std::uint32_t total_size = 0;
};

struct BuiltinBlocks {
  std::vector<std::uint8_t> picture;
  std::vector<std::uint8_t> palettes;
  std::vector<std::uint8_t> mixed;
  MixedBlockLayout layout;

  // The pieces, kept for the previews and the tests.
  Portrait portrait;
  BallTexture ball_texture{};
  GlowSprite glow_sprite{};
  std::vector<std::uint8_t> first_banner;
  std::vector<std::uint8_t> second_banner;
  Object3D flat_object;
  Object3D ball_object;
};

// Everything but the module is generated here; the module's bytes are
// placed as given.
BuiltinBlocks BuildBuiltinBlocks(const std::vector<std::uint8_t>& music_module);

// Where the pieces after the module go, for a module of this size: each
// starts on a 16-byte boundary, as the pieces of the show's own block do.
MixedBlockLayout LayOutMixedBlock(std::uint32_t music_module_size);

}  // namespace prism::artgen
