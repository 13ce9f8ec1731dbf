#include "scenes/opening_setup.h"

#include "display/block_moves.h"
#include "display/component_tables.h"
#include "display/palette.h"
#include "platform/dos.h"
#include "precalc/generator_rules.h"
#include "precalc/table_directory.h"
#include "runtime/builtin_data.h"
#include "runtime/demo_exit.h"
#include "runtime/table_store.h"
#include "scenes/first_scene_state.h"

namespace prism::scenes {

namespace {

inline constexpr std::uint16_t kUpscaleFactor = 4;
inline constexpr std::uint16_t kPaletteDwords = 192;
// The set-up clears 65,520 bytes of the frame: the 65,535-byte buffer of
// record rounded down to whole 16-byte paragraphs.
inline constexpr std::uint16_t kSceneFrameClearDwords = 16'380;

// The fetch failed while the keyboard handler is installed and the table
// store is held. The keyboard goes back first, so that whatever happens
// after, no vector is left pointing into an ended program; then what is
// held is released and the screen returns to text, without a message.
[[noreturn]] void EndSilently() {
  runtime::ExitRestoreKeyboard();
  runtime::ExitStopMusic();
  runtime::ExitFreeModule();
  runtime::ExitReleaseTableStore();
  runtime::ExitTextMode();
  platform::EndProgram(0);
}

}  // namespace

void Upscale4(std::span<const std::uint8_t> source, platform::Segment& destination) {
  std::uint16_t out = 0;
  for (std::uint16_t y = 0; y < kSmallImageSide; ++y) {
    for (std::uint16_t repeat_row = 0; repeat_row < kUpscaleFactor; ++repeat_row) {
      for (std::uint16_t x = 0; x < kSmallImageSide; ++x) {
        const std::size_t index = std::size_t{y} * kSmallImageSide + x;
        const std::uint8_t pixel = index < source.size() ? source[index] : 0;
        for (std::uint16_t repeat_pixel = 0; repeat_pixel < kUpscaleFactor; ++repeat_pixel) {
          destination[out] = pixel;
          // The 65,536th store wraps the offset back to 0, where the loop ends.
          out = static_cast<std::uint16_t>(out + 1);
        }
      }
    }
  }
}

void OpeningSetup() {
  // 1. The first scene's colours into the tables before the ramps take
  // over the first 192 entries of WorkPalette.
  display::CopyDwords(runtime::BuiltinPalette(runtime::BuiltinPaletteOffset::kOpening), display::WorkPalette,
                      kPaletteDwords);
  display::BuildComponentTables();
  display::LoadRampPalette();

  // 2. The buffers of record hold 65,535 bytes, but the texture receives
  // 65,536 and the light spot is read as a whole 256 x 256 table: each is
  // a full segment.
  SceneFrame.emplace();
  ObjectTexture.emplace();
  SpotLightCopy.emplace();

  // 3.
  display::ClearDwords(*SceneFrame, kSceneFrameClearDwords);

  // 4.
  Upscale4(runtime::BallTextureImage(), *ObjectTexture);

  // 5. The store supplies 65,534 bytes; the last two texels stay 0. A null
  // handle is never handed to the driver: it counts as a failed move.
  const bool fetched = runtime::TableStoreHandle != 0 &&
                       runtime::TableGet(runtime::TableStoreHandle, precalc::kSpotLightTable.offset,
                                         precalc::kSpotLightTable.length, SpotLightCopy->Far(0));
  precalc::TableStatus = fetched ? 1 : 0;

  // 6. The only place in the show where a store result is acted upon.
  if (precalc::TableStatus != 1) EndSilently();

  // 7.
  SpinAngle = 1;
  RollAngle = 1;
  GrowScale = 1;
}

}  // namespace prism::scenes
