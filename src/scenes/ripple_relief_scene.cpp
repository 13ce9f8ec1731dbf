/*
 * Keeps a field of ageing rings alive and turns it into a relief picture, frame by frame. Each
 * frame starts rings in the life and age grids, ages the cells and draws the live ones into the
 * draw buffer. That buffer is not cleared between frames, so the blurred remains of earlier rings
 * form the trails. The result passes through the emboss buffer into the relief buffer and on to
 * the draw page. SweepAngle carries the wandering source along its path, and the music's order
 * position ends both phases.
 */
#include "scenes/ripple_relief_scene.h"

#include <algorithm>
#include <cmath>

#include "display/block_moves.h"
#include "display/box_blur.h"
#include "display/component_tables.h"
#include "display/display_mode.h"
#include "display/palette.h"
#include "display/present_split.h"
#include "precalc/random.h"
#include "runtime/abort_check.h"
#include "runtime/builtin_data.h"
#include "runtime/music_position.h"
#include "scenes/emboss.h"
#include "scenes/render_relief.h"
#include "scenes/sweep_angle.h"

namespace prism::scenes {

namespace {

constexpr std::uint8_t kMainPhaseLastOrder = 2;
constexpr std::uint8_t kFadeLastOrder = 3;
// Drops fall one frame in 5 in the second half of a pattern, one in 20 in
// the first.
constexpr std::uint8_t kHalfPatternRow = 32;
constexpr std::uint16_t kLateDropOdds = 5;
constexpr std::uint16_t kEarlyDropOdds = 20;
constexpr std::uint16_t kDropColumns = 40;
constexpr std::uint16_t kDropFirstColumn = 20;
constexpr std::uint16_t kDropRows = 20;
constexpr std::uint16_t kDropFirstRow = 15;
// Colour falls with life: a ring with 19 frames left is drawn in 76, one on its last frame in 4.
constexpr std::uint8_t kRingColourPerLife = 4;
constexpr std::uint8_t kTrailDivisor = 10;
constexpr std::uint8_t kEmbossDirection = 20;
// 65 groups of three source rows show the first 195 rows of the relief.
constexpr std::uint16_t kPresentRowGroups = 65;
constexpr std::uint16_t kReliefWords = platform::kChunkyBytes / 2;
constexpr std::int16_t kSweepStep = 4;
constexpr std::uint8_t kFullLevel = 63;

// Round(amplitude x f(rate x t)) with the product taken as radians; std::round
// rounds halves away from zero.
int RoundedCos(double amplitude, double rate, std::int16_t t) {
  return static_cast<int>(std::round(amplitude * std::cos(rate * t)));
}
int RoundedSin(double amplitude, double rate, std::int16_t t) {
  return static_cast<int>(std::round(amplitude * std::sin(rate * t)));
}

void ClearRelief(platform::ChunkyBuffer& relief) { display::FillWords(relief, kReliefWords, kReliefBackground); }

void DropRings(RippleBuffers& buffers) {
  const CellPosition source = WanderingSource(SweepAngle);
  // The wandering source starts a ring every frame, so while it stays on one cell that ring keeps
  // going back to age 1 and grows only once the source has moved on.
  StartRing(buffers.life, buffers.age, source.j, source.i);

  const std::uint16_t odds = runtime::CurrentRow() > kHalfPatternRow ? kLateDropOdds : kEarlyDropOdds;
  if (precalc::RandomInt(odds) == 1) {
    // One draw per statement: x comes before y.
    const auto j = static_cast<std::uint16_t>(precalc::RandomInt(kDropColumns) + kDropFirstColumn);
    const auto i = static_cast<std::uint16_t>(precalc::RandomInt(kDropRows) + kDropFirstRow);
    StartRing(buffers.life, buffers.age, j, i);
  }
}

void DrawLiveRings(RippleBuffers& buffers) {
  for (std::uint16_t i = 0; i < kCellRows; ++i) {
    for (std::uint16_t j = 0; j < kCellColumns; ++j) {
      const std::uint16_t cell = static_cast<std::uint16_t>(i * kCellColumns + j);
      const std::uint8_t life = buffers.life[cell];
      // A spent cell is skipped by its life alone, because its age goes on counting.
      if (life == 0) continue;
      // Cells are drawn in row order, so where rings cross, the later cell's colour stays.
      DrawRing(buffers.draw, static_cast<std::int16_t>(kCellPixels * j), static_cast<std::int16_t>(kCellPixels * i),
               buffers.age[cell], static_cast<std::uint8_t>(life * kRingColourPerLife));
    }
  }
}

void RaiseTowardWhite() {
  for (std::uint8_t& level : display::WorkPalette) {
    if (level < kFullLevel) ++level;
  }
}

}  // namespace

CellPosition WanderingSource(std::int16_t t) {
  // The cosine and sine together span -140 to 140, so adding 320 keeps the sum positive and the
  // division gives columns 22 to 57. At t = 0 the sum is 70 + 0 + 320 = 390, which is column 48.
  const int x = (RoundedCos(70, 0.032, t) + RoundedSin(70, 0.035, t) + 320) / 8;
  // Adding 80 keeps this sum from going below 0, so the cast to unsigned is exact; at t = 0 it is
  // 120 / 8 + 12 = row 27.
  const int y = (RoundedCos(40, 0.04, t) + RoundedSin(40, 0.01, t) + 80) / 8 + 12;
  return {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)};
}

std::unique_ptr<RippleBuffers> TakeRippleBuffers() {
  auto buffers = std::make_unique<RippleBuffers>();
  buffers->life.fill(0);
  buffers->age.fill(0);
  display::ClearDwords(buffers->draw, platform::kChunkyBytes / 4);
  ClearRelief(buffers->relief);
  return buffers;
}

void RippleFrame(RippleBuffers& buffers) {
  runtime::AbortCheck();
  DropRings(buffers);
  // Ageing comes between starting and drawing, so a new ring first shows with radius 3 and life
  // 19, and if left alone last shows with radius 39 and life 1.
  AgeCells(buffers.life, buffers.age);
  DrawLiveRings(buffers);
  display::BoxBlur(0, 1, 320, 198, buffers.draw, buffers.draw, kTrailDivisor);
  Emboss(buffers.draw, buffers.emboss, kEmbossDirection);
  RenderRelief(buffers.emboss, buffers.relief);
  display::PresentSplit(buffers.relief, display::DrawPageSegment, 0, kPresentRowGroups);
  display::FlipPages();
  // The relief's blocks do not cover the whole buffer, so the background is restored here, after
  // presentation, ready for the next frame.
  ClearRelief(buffers.relief);
  AdvanceSweepAngle(kSweepStep);
  runtime::AbortCheck();
}

void RippleReliefScene() {
  BuildEmbossDirections();
  const auto palette = runtime::BuiltinPalette(runtime::BuiltinPaletteOffset::kRipple);
  std::copy(palette.begin(), palette.end(), display::WorkPalette.begin());
  display::BuildComponentTables();

  std::unique_ptr<RippleBuffers> buffers = TakeRippleBuffers();
  SweepAngle = 0;
  runtime::RowChangeCount = 0;

  // Both phases test after the frame, so each shows at least one.
  do {
    RippleFrame(*buffers);
  } while (runtime::CurrentOrder() <= kMainPhaseLastOrder);

  // The fade to white: at most 63 frames, then white until order 4.
  do {
    RaiseTowardWhite();
    // The raised levels reach the screen only through the component tables, so these are rebuilt
    // before each frame of the fade.
    display::BuildComponentTables();
    RippleFrame(*buffers);
  } while (runtime::CurrentOrder() <= kFadeLastOrder);
}

}  // namespace prism::scenes
