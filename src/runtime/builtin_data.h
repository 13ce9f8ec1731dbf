#pragma once
// The program's built-in data: the picture block, the palette block and the
// mixed block, embedded at build time, with a named view of every piece.
// The bytes are used as they are; nothing is decoded or decompressed.

#include <cstdint>
#include <span>

namespace prism::runtime {

inline constexpr std::size_t kBuiltinPaletteBytes = 768;
inline constexpr std::size_t kBuiltinPictureBytes = 64'000;

// The palettes of the palette block, named by what shows them; each value is
// the palette's offset in the block.
enum class BuiltinPaletteOffset : std::uint16_t {
  kOpening = 0x0000,       // opening and first scene, blue tones
  kRipple = 0x0300,        // second scene
  kInterference = 0x0600,  // third scene, its fade target
  kPlasma = 0x0900,        // tunnel target, petal plasma, glowing balls
  kWave = 0x0C00,          // wave tunnel and spinning disc
  kBumpLight = 0x0F00,     // the bump scene's light
  kPicture = 0x2200,       // the picture's own palette
};

// The three blocks whole.
std::span<const std::uint8_t> PictureBlock();
std::span<const std::uint8_t> PaletteBlock();
std::span<const std::uint8_t> MixedBlock();

// 320 x 200 palette indices, row-major.
std::span<const std::uint8_t, kBuiltinPictureBytes> BuiltinPicture();
// 256 entries of red, green, blue, each 0 to 63.
std::span<const std::uint8_t, kBuiltinPaletteBytes> BuiltinPalette(BuiltinPaletteOffset offset);
// 64 x 64, values 0 to 36, shown with the opening palette.
std::span<const std::uint8_t> BallTextureImage();
// 28 x 28 levels 0 to 15.
std::span<const std::uint8_t> GlowSprite();
// The complete S3M file, exactly as it is written to the temporary file.
std::span<const std::uint8_t> MusicModuleImage();
// 320 x 38 and 320 x 45 overlays: 0 transparent, 255 lettered.
std::span<const std::uint8_t> FirstBanner();
std::span<const std::uint8_t> SecondBanner();
// Object3D records, as the object renderer reads them: the flat three-armed
// body and the ball.
std::span<const std::uint8_t> FlatObject();
std::span<const std::uint8_t> BallObject();

}  // namespace prism::runtime
