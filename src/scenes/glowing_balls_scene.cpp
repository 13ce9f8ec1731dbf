#include "scenes/glowing_balls_scene.h"

#include <memory>

#include "display/block_moves.h"
#include "display/box_blur.h"
#include "display/component_tables.h"
#include "display/display_mode.h"
#include "display/overlay.h"
#include "display/palette.h"
#include "display/present_split.h"
#include "geometry/project_point.h"
#include "platform/port_bus.h"
#include "platform/vga_ports.h"
#include "precalc/random.h"
#include "precalc/table_directory.h"
#include "runtime/abort_check.h"
#include "runtime/builtin_data.h"
#include "runtime/music_position.h"
#include "scenes/add_sprite.h"
#include "scenes/palette_fades.h"
#include "scenes/polar_texture_map.h"
#include "scenes/scene_clock.h"
#include "scenes/scene_sine.h"
#include "scenes/scene_tables.h"

namespace prism::scenes {

namespace {

constexpr std::uint16_t kPictureOffset = 4'000;
constexpr std::uint16_t kPictureGroups = 50;
// The second banner over screen lines 177 to 221: 45 lines of 80 bytes a
// plane from line 177.
constexpr std::uint16_t kBannerOffset = 14'160;
constexpr std::uint16_t kBannerBytes = 3'600;

constexpr std::uint8_t kLastFadingTrailsOrder = 11;
constexpr std::uint8_t kLastTrailsRow = 32;
constexpr std::uint8_t kLastBannerOrder = 12;
constexpr int kFadeFrames = 34;

constexpr std::uint16_t kBallAngleRange = 350;
constexpr std::uint16_t kBallSpeedRange = 4;
constexpr std::int16_t kBallMinSpeed = 2;
constexpr std::uint16_t kBallPositionRange = 1'200;
constexpr std::int16_t kBallPositionBias = 600;
constexpr std::int16_t kBallMaxAngle = 360;

constexpr std::int16_t kProjectionCentreX = 160;
constexpr std::int16_t kProjectionCentreY = 100;
constexpr std::int16_t kProjectionScale = 38;
constexpr std::int16_t kSpriteCentre = 14;

constexpr std::int16_t kSwingColumns = 345;
constexpr std::uint16_t kGlowStride = 255;

// The blur runs over rows 1 to 148 of the 150 glow rows; 10 darkens the
// trails by a tenth a frame, 9 keeps them.
constexpr std::uint16_t kBlurFirstRow = 1;
constexpr std::uint16_t kBlurRows = 148;
constexpr std::uint8_t kFadingTrails = 10;
constexpr std::uint8_t kLastingTrails = 9;

constexpr std::uint16_t kGlowDwords = kPolarMapPixels / 4;

std::int16_t RandomPosition() {
  const auto draw = static_cast<std::int16_t>(precalc::RandomInt(kBallPositionRange));
  return static_cast<std::int16_t>(draw - kBallPositionBias);
}

void WriteWorkPaletteToDac() {
  platform::Out8(platform::kDacWriteIndex, 0);
  for (const std::uint8_t level : display::WorkPalette) platform::Out8(platform::kDacData, level);
}

}  // namespace

GlowBalls DrawGlowBalls() {
  GlowBalls balls{};
  // One draw per statement: the order of the draws is the order of the
  // sequence, which C++ would not fix inside one expression.
  for (GlowBall& ball : balls) ball.angle = static_cast<std::int16_t>(precalc::RandomInt(kBallAngleRange));
  for (GlowBall& ball : balls) {
    ball.speed = static_cast<std::int16_t>(precalc::RandomInt(kBallSpeedRange) + kBallMinSpeed);
  }
  for (GlowBall& ball : balls) {
    ball.x = RandomPosition();
    ball.y = RandomPosition();
    ball.z = RandomPosition();
  }
  return balls;
}

SpriteCorner BallSpriteCorner(const GlowBall& ball) {
  const auto angle = static_cast<std::uint16_t>(ball.angle);
  const geometry::ProjectedPoint point = geometry::ProjectPoint(
      ball.x, ball.y, ball.z, kProjectionCentreX, kProjectionCentreY, angle, angle, angle, kProjectionScale);
  // The projection's x is spread to twice its distance from the centre
  // column (160 stays 160), so the balls reach the picture's sides. 16-bit
  // arithmetic, as the registers had it.
  return {static_cast<std::int16_t>(2 * (point.sx - kSpriteCentre) - kProjectionCentreX),
          static_cast<std::int16_t>(point.sy - kSpriteCentre)};
}

std::int16_t NextBallAngle(std::int16_t angle, std::int16_t speed) {
  const auto next = static_cast<std::int16_t>(angle + speed);
  return next > kBallMaxAngle ? std::int16_t{0} : next;
}

void GlowBallFrame(GlowBuffers& buffers, GlowBalls& balls, std::uint8_t blur_divisor, bool banner) {
  for (const GlowBall& ball : balls) {
    const SpriteCorner corner = BallSpriteCorner(ball);
    AddSprite(corner.x, corner.y, runtime::GlowSprite(), buffers.glow);
  }
  for (GlowBall& ball : balls) ball.angle = NextBallAngle(ball.angle, ball.speed);
  const std::int16_t swing = SceneSine(kSwingColumns, SceneClock);
  AdvanceSceneClock(1);
  // The glow is the depth: where there is none the picture shows texture
  // row 0, which varies with the angle alone.
  PolarTextureMap(buffers.angle, buffers.glow, buffers.texture, buffers.frame, kGlowStride,
                  static_cast<std::uint8_t>(swing), 0);
  display::PresentSplit(buffers.frame, display::DrawPageSegment, kPictureOffset, kPictureGroups);
  if (banner) display::DrawOverlay(runtime::SecondBanner(), display::DrawPageSegment, kBannerOffset, kBannerBytes);
  display::FlipPages();
  // In place, so the glow smears down and to the right.
  display::BoxBlur(0, kBlurFirstRow, platform::kChunkyWidth, kBlurRows, buffers.glow, buffers.glow, blur_divisor);
}

void GlowFadeFrame(GlowBuffers& buffers, GlowBalls& balls) {
  GlowBallFrame(buffers, balls, kLastingTrails, true);
  LowerByTwo();
  // Straight to the DAC, without waiting for the retrace.
  WriteWorkPaletteToDac();
}

void GlowBallScene() {
  // Set-up. SceneClock goes on from where the petals left it.
  auto buffers = std::make_unique<GlowBuffers>();
  GlowBalls balls = DrawGlowBalls();
  LoadWorkPalette(runtime::BuiltinPaletteOffset::kPlasma);
  FetchPolarRows(precalc::kAngleTable, buffers->angle);
  FetchSquareTable(precalc::kPlasmaTexture, buffers->texture);
  display::ClearDwords(buffers->glow, kGlowDwords);
  display::BuildComponentTables();
  display::LoadRampPalette();

  // Phase A: fading trails until order 12.
  do {
    runtime::AbortCheck();
    GlowBallFrame(*buffers, balls, kFadingTrails, false);
  } while (runtime::CurrentOrder() <= kLastFadingTrailsOrder);
  // Phase B: lasting trails until the accent on row 33.
  do {
    runtime::AbortCheck();
    GlowBallFrame(*buffers, balls, kLastingTrails, false);
  } while (runtime::CurrentRow() <= kLastTrailsRow);
  // Phase C: the banner, until the coda.
  do {
    runtime::AbortCheck();
    GlowBallFrame(*buffers, balls, kLastingTrails, true);
  } while (runtime::CurrentOrder() <= kLastBannerOrder);

  // Phase D: WorkPalette holds the ramps again (with the scene's colours in
  // entries 192 to 255), so lowering it in the DAC dims every level on
  // screen, the banner's colour 255 among them; the component tables stay
  // as built. After 32 frames every byte is 0 or 1.
  display::LoadRampPalette();
  for (int frame = 0; frame < kFadeFrames; ++frame) {
    runtime::AbortCheck();
    GlowFadeFrame(*buffers, balls);
  }
}

}  // namespace prism::scenes
