/*
 * Defines the first scene's shared buffers, empty until something is assigned, and its running
 * values; releasing an already empty buffer does nothing.
 */
#include "scenes/first_scene_state.h"

namespace prism::scenes {

std::optional<platform::ChunkyBuffer> SceneFrame;
std::optional<platform::Segment> ObjectTexture;
std::optional<platform::Segment> SpotLightCopy;

std::uint16_t SpinAngle = 1;
std::uint16_t RollAngle = 1;
std::int16_t GrowScale = 1;

void ReleaseFirstSceneBuffers() {
  SceneFrame.reset();
  ObjectTexture.reset();
  SpotLightCopy.reset();
}

}  // namespace prism::scenes
