#include "scenes/interference_relief_scene.h"

#include <algorithm>

#include "display/block_moves.h"
#include "display/box_blur.h"
#include "display/component_tables.h"
#include "display/display_mode.h"
#include "display/palette.h"
#include "display/present_split.h"
#include "runtime/abort_check.h"
#include "runtime/builtin_data.h"
#include "runtime/music_position.h"
#include "scenes/emboss.h"
#include "scenes/interference_pattern.h"
#include "scenes/wave_tables.h"

namespace prism::scenes {

namespace {

constexpr std::uint8_t kFadeInLastOrder = 5;
constexpr std::uint16_t kPhaseStep = 2;
constexpr std::uint16_t kPhaseHigh = 200;
constexpr std::uint16_t kPhaseLow = 5;
constexpr std::uint8_t kTrailDivisor = 10;
// Entry 0 of EmbossDirections: the neighbour three rows below.
constexpr std::uint8_t kEmbossDirection = 0;
constexpr std::uint16_t kImageDwords = platform::kChunkyBytes / 4;
constexpr std::uint16_t kPresentRowGroups = 65;
constexpr std::uint8_t kWhite = 63;
constexpr std::uint8_t kFadeOutStep = 2;

void FadeInStep() {
  for (std::size_t i = 0; i < display::WorkPalette.size(); ++i) {
    if (display::WorkPalette[i] > display::SecondPalette[i]) --display::WorkPalette[i];
  }
}

void FadeOutStep() {
  // Bytes at 0 or 1 stay: the fade ends on levels of 0 and 1.
  for (std::uint8_t& level : display::WorkPalette) {
    if (level > 1) level = static_cast<std::uint8_t>(level - kFadeOutStep);
  }
}

}  // namespace

std::unique_ptr<InterferenceState> TakeInterferenceState() {
  auto state = std::make_unique<InterferenceState>();
  display::ClearDwords(state->accumulation, kImageDwords);
  display::ClearDwords(state->display, kImageDwords);
  return state;
}

void StepInterferencePhase(InterferenceState& state) {
  state.phase = static_cast<std::uint16_t>(state.phase + kPhaseStep * state.direction);
  if (state.phase > kPhaseHigh) state.direction = static_cast<std::int16_t>(-state.direction);
  if (state.phase < kPhaseLow) state.direction = static_cast<std::int16_t>(-state.direction);
}

void InterferenceFrame(InterferenceState& state) {
  runtime::AbortCheck();
  AddInterferencePattern(state.accumulation, state.phase);
  StepInterferencePhase(state);
  display::BoxBlur(0, 1, 320, 198, state.accumulation, state.accumulation, kTrailDivisor);
  display::ClearDwords(state.display, kImageDwords);
  // Display row y from accumulation rows y and y + 3. Rows 0 to 4 and 192
  // to 199 stay 0; the rows read never leave the image.
  Emboss(state.accumulation, state.display, kEmbossDirection, kInterferenceFirstRow, kInterferenceLastRow);
  display::PresentSplit(state.display, display::DrawPageSegment, 0, kPresentRowGroups);
  display::FlipPages();
  runtime::AbortCheck();
}

void InterferenceScene() {
  std::unique_ptr<InterferenceState> state = TakeInterferenceState();
  const auto target = runtime::BuiltinPalette(runtime::BuiltinPaletteOffset::kInterference);
  std::copy(target.begin(), target.end(), display::SecondPalette.begin());
  display::WorkPalette.fill(kWhite);
  display::BuildComponentTables();
  BuildEmbossDirections();
  ComputeWaveTables();

  // Fade in from white, for as long as the music takes; at least one frame.
  do {
    FadeInStep();
    display::BuildComponentTables();
    InterferenceFrame(*state);
  } while (runtime::CurrentOrder() <= kFadeInLastOrder);

  for (int frame = 0; frame < kInterferenceFadeOutFrames; ++frame) {
    FadeOutStep();
    display::BuildComponentTables();
    InterferenceFrame(*state);
  }

  // Nothing stays visible until the next scene sets its own palette.
  display::WorkPalette.fill(0);
  display::BuildComponentTables();
}

}  // namespace prism::scenes
