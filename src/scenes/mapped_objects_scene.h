#pragma once
// The first scene: a texture-mapped ball turning over a smeared trail of its
// own past frames; from order 1 a flat three-armed object grows in front of
// it with three glows that pulse with the kick; from order 2 the two slide
// apart while the trail fades. Everything is drawn into SceneFrame, which is
// never cleared, so the in-place blur is the only erase.

#include <cstdint>

namespace prism::scenes {

// Runs the scene to its end and gives the opening set-up's buffers back.
void MappedObjectsScene();

// One frame of each phase as the scene's loops draw, present and flip it,
// with the angles advanced after the flip; the per-phase changes of the grow
// scale and the Escape checks belong to the loops. For benchmarks and tests.
void BallAloneFrame();
void BothObjectsFrame();
void PartingFrame();

// An angle moved on by step degrees; one that reaches 360 or more starts
// again at 1.
std::uint16_t AdvanceAngle(std::uint16_t angle, std::uint16_t step);
// The glows' intensity for a channel level: (level div 10) x 2, so a level
// of 9 or less gives 0 and the glows vanish between notes.
std::uint16_t GlowIntensity(std::uint8_t level);

}  // namespace prism::scenes
