/*
 * Hands out read-only views into three generated byte blocks without copying a byte. Compile-time
 * checks first tie the generator's sizes and offsets to the constants callers use; the accessors
 * then add an offset to a block's start and return pointer and length, with no check at run time.
 */
#include "runtime/builtin_data.h"

#include "artgen/builtin_blocks_layout.h"

namespace prism::runtime {
namespace {

namespace g = generated;

// A fixed-extent span must be built with exactly its extent in elements, so these two equalities
// are what make the picture and palette views valid.
static_assert(g::kPictureBlockSize == kBuiltinPictureBytes);
static_assert(g::kPaletteSize == kBuiltinPaletteBytes);
// The enum repeats offsets that the generator also holds; if the layout shifts, the build stops
// here instead of a scene showing wrong colours.
static_assert(g::kOpeningPaletteOffset == static_cast<std::uint32_t>(BuiltinPaletteOffset::kOpening));
static_assert(g::kRipplePaletteOffset == static_cast<std::uint32_t>(BuiltinPaletteOffset::kRipple));
static_assert(g::kInterferencePaletteOffset == static_cast<std::uint32_t>(BuiltinPaletteOffset::kInterference));
static_assert(g::kPlasmaPaletteOffset == static_cast<std::uint32_t>(BuiltinPaletteOffset::kPlasma));
static_assert(g::kWavePaletteOffset == static_cast<std::uint32_t>(BuiltinPaletteOffset::kWave));
static_assert(g::kBumpLightPaletteOffset == static_cast<std::uint32_t>(BuiltinPaletteOffset::kBumpLight));
static_assert(g::kPicturePaletteOffset == static_cast<std::uint32_t>(BuiltinPaletteOffset::kPicture));
// Every piece lies inside its block; the generator computed the offsets
// after the module from the module's size.
static_assert(g::kBallTextureOffset + g::kBallTextureSize <= g::kPaletteBlockSize);
// With the palette at 0x2200 and 768 bytes long, the block must hold at least 0x2500 bytes.
static_assert(g::kPicturePaletteOffset + g::kPaletteSize <= g::kPaletteBlockSize);
// The module may end exactly where the first banner starts, but not overlap it.
static_assert(g::kMusicModuleOffset + g::kMusicModuleSize <= g::kFirstBannerOffset);
static_assert(g::kBallObjectOffset + g::kBallObjectSize <= g::kMixedBlockSize);

// The caller must pass a range inside the block, as nothing is tested here; the view borrows the
// block's storage and owns nothing.
std::span<const std::uint8_t> Piece(const std::uint8_t* block, std::uint32_t offset, std::uint32_t size) {
  return {block + offset, size};
}

}  // namespace

std::span<const std::uint8_t> PictureBlock() { return {g::kPictureBlock, g::kPictureBlockSize}; }
std::span<const std::uint8_t> PaletteBlock() { return {g::kPaletteBlock, g::kPaletteBlockSize}; }
std::span<const std::uint8_t> MixedBlock() { return {g::kMixedBlock, g::kMixedBlockSize}; }

std::span<const std::uint8_t, kBuiltinPictureBytes> BuiltinPicture() {
  return std::span<const std::uint8_t, kBuiltinPictureBytes>(g::kPictureBlock, kBuiltinPictureBytes);
}

std::span<const std::uint8_t, kBuiltinPaletteBytes> BuiltinPalette(BuiltinPaletteOffset offset) {
  // The enum value is itself the byte offset: kWave, 0x0C00, gives bytes 3072 to 3839.
  return std::span<const std::uint8_t, kBuiltinPaletteBytes>(g::kPaletteBlock + static_cast<std::uint32_t>(offset),
                                                             kBuiltinPaletteBytes);
}

std::span<const std::uint8_t> BallTextureImage() {
  return Piece(g::kPaletteBlock, g::kBallTextureOffset, g::kBallTextureSize);
}
std::span<const std::uint8_t> GlowSprite() { return Piece(g::kMixedBlock, g::kGlowSpriteOffset, g::kGlowSpriteSize); }
std::span<const std::uint8_t> MusicModuleImage() {
  return Piece(g::kMixedBlock, g::kMusicModuleOffset, g::kMusicModuleSize);
}
std::span<const std::uint8_t> FirstBanner() { return Piece(g::kMixedBlock, g::kFirstBannerOffset, g::kFirstBannerSize); }
std::span<const std::uint8_t> SecondBanner() {
  return Piece(g::kMixedBlock, g::kSecondBannerOffset, g::kSecondBannerSize);
}
std::span<const std::uint8_t> FlatObject() { return Piece(g::kMixedBlock, g::kFlatObjectOffset, g::kFlatObjectSize); }
std::span<const std::uint8_t> BallObject() { return Piece(g::kMixedBlock, g::kBallObjectOffset, g::kBallObjectSize); }

}  // namespace prism::runtime
