#pragma once
// The opening set-up: runs once between the switch to graphics and the start
// of the music, draws nothing, and prepares what the first scene takes over
// (first_scene_state.h). The music has not started, so its time shortens no
// scene.

#include <cstdint>
#include <span>

#include "platform/segment.h"

namespace prism::scenes {

inline constexpr std::uint16_t kSmallImageSide = 64;
inline constexpr std::uint16_t kTextureSide = 256;

// Loads the first scene's palette and the ramp palette, takes and fills
// SceneFrame, ObjectTexture and SpotLightCopy, and starts the first scene's
// angles and scale at 1. A failed fetch of the light spot ends the program
// silently with exit code 0.
void OpeningSetup();

// Magnifies a 64 x 64 image four times each way into a 256 x 256 texture:
// every source pixel becomes a 4 x 4 square. Writes all 65,536 bytes of the
// destination; source bytes beyond a short source count as 0.
void Upscale4(std::span<const std::uint8_t> source, platform::Segment& destination);

}  // namespace prism::scenes
