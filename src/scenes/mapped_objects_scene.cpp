#include "scenes/mapped_objects_scene.h"

#include "display/block_moves.h"
#include "display/box_blur.h"
#include "display/display_mode.h"
#include "display/overlay.h"
#include "display/present_split.h"
#include "geometry/object_drawing.h"
#include "geometry/object_workspace.h"
#include "player/player.h"
#include "runtime/abort_check.h"
#include "runtime/builtin_data.h"
#include "runtime/music_position.h"
#include "scenes/first_scene_state.h"
#include "scenes/glow_sprite.h"

namespace prism::scenes {

namespace {

inline constexpr std::int16_t kCentreX = 160;
inline constexpr std::int16_t kCentreY = 100;
inline constexpr std::uint16_t kTextureAngle = 1;
inline constexpr std::int16_t kBallScale = 52;
inline constexpr std::uint16_t kFlatTilt = 82;
inline constexpr std::int16_t kFlatFullScale = 11;
inline constexpr std::uint16_t kSpinStep = 2;
inline constexpr std::uint16_t kRollStep = 14;
inline constexpr std::uint16_t kFullTurn = 360;

// DrawObject reports the vertices at 0-based positions 534 to 538 (535 to
// 539 counted from 1); markers 1, 3 and 5 are the three arm tips.
inline constexpr std::uint16_t kFirstMarker = 533;
inline constexpr std::uint16_t kMarkersReported = 5;
inline constexpr std::uint16_t kArmTipMarkers[] = {1, 3, 5};
inline constexpr std::int16_t kGlowHalf = 14;
inline constexpr std::uint8_t kGlowChannel = 6;

// Source rows 0 to 194 on screen lines 0 to 389.
inline constexpr std::uint16_t kPresentGroups = 65;
inline constexpr std::uint16_t kFirstBannerOffset = 0;
inline constexpr std::uint16_t kFirstBannerBytesPerPlane = 38 * display::kBytesPerLine;
// The second banner stands on lines 177 to 221.
inline constexpr std::uint16_t kSecondBannerOffset = 177 * display::kBytesPerLine;
inline constexpr std::uint16_t kSecondBannerBytesPerPlane = 45 * display::kBytesPerLine;

// The parting starts from the ball's full scale and ends after the frame in
// which the scale reaches 3: 49 frames.
inline constexpr std::int16_t kPartingStartScale = 52;
inline constexpr std::int16_t kPartingLastScale = 3;
inline constexpr std::int16_t kPartingStride = 5;
// Rows 0 and 1 of the frame: the full-width blur reads row 0 and never
// writes it, so the parting clears it by hand.
inline constexpr std::uint16_t kTopRowsDwords = 160;

inline constexpr std::uint8_t kBlurDivisor = 9;
inline constexpr std::uint8_t kFadeDivisor = 10;

void DrawBall(std::int16_t cx, std::int16_t scale) {
  geometry::DrawObjectClipped(runtime::BallObject(), *ObjectTexture, cx, kCentreY, SpinAngle, SpinAngle, SpinAngle,
                              kTextureAngle, kTextureAngle, kTextureAngle, scale, *SceneFrame);
}

void DrawFlatObject(std::int16_t cx, std::int16_t scale) {
  geometry::DrawObject(runtime::FlatObject(), *SpotLightCopy, cx, kCentreY, kFlatTilt, RollAngle, SpinAngle, scale,
                       *SceneFrame, kFirstMarker, kMarkersReported);
}

// The channel level is read anew for each glow: the interrupt may change
// it between two of them.
void AddArmTipGlows() {
  for (const std::uint16_t marker : kArmTipMarkers) {
    const auto x = static_cast<std::int16_t>(geometry::MarkerX[marker] - kGlowHalf);
    const auto y = static_cast<std::int16_t>(geometry::MarkerY[marker] - kGlowHalf);
    AddGlowSprite(x, y, GlowIntensity(player::GetChannelLevel(kGlowChannel)), *SceneFrame, runtime::GlowSprite());
  }
}

void PresentSceneFrame() {
  display::PresentSplit(*SceneFrame, display::DrawPageSegment, 0, kPresentGroups);
}

}  // namespace

std::uint16_t AdvanceAngle(std::uint16_t angle, std::uint16_t step) {
  const auto moved = static_cast<std::uint16_t>(angle + step);
  return moved >= kFullTurn ? 1 : moved;
}

std::uint16_t GlowIntensity(std::uint8_t level) { return static_cast<std::uint16_t>((level / 10) * 2); }

void BallAloneFrame() {
  DrawBall(kCentreX, kBallScale);
  display::BoxBlur(1, 1, 318, 198, *SceneFrame, *SceneFrame, kBlurDivisor);
  PresentSceneFrame();
  display::DrawOverlay(runtime::FirstBanner(), display::DrawPageSegment, kFirstBannerOffset,
                       kFirstBannerBytesPerPlane);
  display::FlipPages();
  SpinAngle = AdvanceAngle(SpinAngle, kSpinStep);
}

void BothObjectsFrame() {
  DrawBall(kCentreX, kBallScale);
  DrawFlatObject(kCentreX, GrowScale);
  AddArmTipGlows();
  display::BoxBlur(1, 1, 318, 198, *SceneFrame, *SceneFrame, kBlurDivisor);
  PresentSceneFrame();
  display::DrawOverlay(runtime::SecondBanner(), display::DrawPageSegment, kSecondBannerOffset,
                       kSecondBannerBytesPerPlane);
  display::FlipPages();
  SpinAngle = AdvanceAngle(SpinAngle, kSpinStep);
  RollAngle = AdvanceAngle(RollAngle, kRollStep);
}

void PartingFrame() {
  const auto d = static_cast<std::int16_t>((kPartingStartScale - GrowScale) * kPartingStride);
  DrawBall(static_cast<std::int16_t>(kCentreX - d), GrowScale);
  DrawFlatObject(static_cast<std::int16_t>(kCentreX + d), kFlatFullScale);
  AddArmTipGlows();
  // Divisor 10 darkens the trail by a tenth every frame.
  display::BoxBlur(0, 1, 320, 198, *SceneFrame, *SceneFrame, kFadeDivisor);
  display::ClearDwords(*SceneFrame, kTopRowsDwords);
  PresentSceneFrame();
  display::FlipPages();
  SpinAngle = AdvanceAngle(SpinAngle, kSpinStep);
  RollAngle = AdvanceAngle(RollAngle, kRollStep);
}

void MappedObjectsScene() {
  // Phase 1: the ball alone, until the music passes order 0. The test comes
  // after the frame, so the phase shows at least one.
  do {
    runtime::AbortCheck();
    BallAloneFrame();
    runtime::AbortCheck();
  } while (runtime::CurrentOrder() <= 0);

  // Phase 2: the flat object grows to its full scale in front of the ball,
  // until the music passes order 1.
  do {
    runtime::AbortCheck();
    if (GrowScale < kFlatFullScale) GrowScale = static_cast<std::int16_t>(GrowScale + 1);
    BothObjectsFrame();
  } while (runtime::CurrentOrder() <= 1);

  // Phase 3: the parting, a fixed number of frames.
  GrowScale = kPartingStartScale;
  do {
    runtime::AbortCheck();
    if (GrowScale > 1) GrowScale = static_cast<std::int16_t>(GrowScale - 1);
    PartingFrame();
    runtime::AbortCheck();
  } while (GrowScale > kPartingLastScale);

  ReleaseFirstSceneBuffers();
}

}  // namespace prism::scenes
