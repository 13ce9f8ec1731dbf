#pragma once
// The last scene: sixteen tumbling points drawn as glows into a buffer that
// is blurred after every frame; the glow displaces the swinging plasma in
// depth. The second banner comes in at the climax, and the whole screen
// fades to black through the DAC.

#include <array>
#include <cstdint>

#include "platform/segment.h"

namespace prism::scenes {

inline constexpr int kGlowBallCount = 16;

struct GlowBall {
  // Position, -600 to 599.
  std::int16_t x, y, z;
  // Degrees, 0 to 360, used for all three rotation angles.
  std::int16_t angle;
  // 2 to 5 degrees a frame.
  std::int16_t speed;
};
using GlowBalls = std::array<GlowBall, kGlowBallCount>;

struct GlowBuffers {
  platform::Segment angle;
  platform::Segment texture;
  // 150 rows of 320. A whole segment, so that the blur's reads one byte
  // before and one byte past the 48,000 bytes land on bytes that stay 0.
  platform::Segment glow;
  platform::ChunkyBuffer frame;
};

// The top-left corner at which a ball's glow sprite is added.
struct SpriteCorner {
  std::int16_t x, y;
};

void GlowBallScene();

// The balls' random values, continuing the one sequence: all sixteen
// angles (RandomInt(350)), then all speeds (RandomInt(4) + 2), then x, y and
// z (RandomInt(1200) - 600) ball by ball.
GlowBalls DrawGlowBalls();

// One frame of the body shared by all phases, as the loops draw, present
// and flip it: sprites, angles, texture, presentation, the banner when asked
// for, the flip, then the blur with the given divisor. The Escape checks
// belong to the loops. For benchmarks and tests.
void GlowBallFrame(GlowBuffers& buffers, GlowBalls& balls, std::uint8_t blur_divisor, bool banner);
// A frame of the fade: the body with the banner and lasting trails, then
// WorkPalette down by 2 and written to the DAC whole.
void GlowFadeFrame(GlowBuffers& buffers, GlowBalls& balls);

// Where ProjectPoint(x, y, z, 160, 100, angle, angle, angle, 38) puts the
// ball, as the sprite's corner: (2 x (sx - 14) - 160, sy - 14).
SpriteCorner BallSpriteCorner(const GlowBall& ball);
// angle + speed, and 0 once it passes 360: 358 + 2 stays at 360 for a frame.
std::int16_t NextBallAngle(std::int16_t angle, std::int16_t speed);

}  // namespace prism::scenes
