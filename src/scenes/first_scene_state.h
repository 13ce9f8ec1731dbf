#pragma once
// What the opening set-up prepares and the first scene takes over: its work
// buffer, the textures of its two objects and its three running values. The
// buffers are globals because they outlive the set-up; the first scene gives
// them back when it ends.

#include <cstdint>
#include <optional>

#include "platform/segment.h"

namespace prism::scenes {

// The work buffer: never cleared during the first scene, so the in-place
// blur turns every earlier frame into a trail.
extern std::optional<platform::ChunkyBuffer> SceneFrame;
// 256 x 256 texture of the ball: the built-in 64 x 64 image magnified four
// times each way.
extern std::optional<platform::Segment> ObjectTexture;
// 256 x 256 texture of the flat object: SpotLightTable as the store holds
// it. Its last two bytes are not in the store and stay 0.
extern std::optional<platform::Segment> SpotLightCopy;

// The first scene's spin angle s and roll angle r (degrees) and its grow
// scale g; the opening set-up starts all three at 1.
extern std::uint16_t SpinAngle;
extern std::uint16_t RollAngle;
extern std::int16_t GrowScale;

// Gives the three buffers back (the end of the first scene).
void ReleaseFirstSceneBuffers();

}  // namespace prism::scenes
