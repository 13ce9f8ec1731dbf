#pragma once
// The third scene: eleven waves summed over the screen with a phase that
// swings to and fro, cut into a black-and-white pattern, added into a buffer
// that is blurred and darkened every frame so that moving bands leave
// glowing trails, and shown through the emboss filter as a relief. It fades
// in from white until the music passes order 5, then fades to black.

#include <cstdint>
#include <memory>

#include "platform/segment.h"

namespace prism::scenes {

struct InterferenceState {
  // Every earlier frame stays in it as a fading trail.
  platform::ChunkyBuffer accumulation;
  // Zeroed every frame; rows 5 to 191 receive the emboss.
  platform::ChunkyBuffer display;
  // The waves' phase, 5 at the start, moving by 2 a frame in its direction.
  std::uint16_t phase = 5;
  std::int16_t direction = 1;
};

// The fade-out's fixed length.
inline constexpr int kInterferenceFadeOutFrames = 32;
// The display rows the emboss fills, from accumulation rows y and y + 3.
inline constexpr std::uint16_t kInterferenceFirstRow = 5;
inline constexpr std::uint16_t kInterferenceLastRow = 191;

// Runs the scene to its end, leaving WorkPalette and the primary tables all
// black for the next scene.
void InterferenceScene();

// Takes both buffers, zeroed, with the phase at 5 moving up.
std::unique_ptr<InterferenceState> TakeInterferenceState();

// One frame: pattern, phase step, blur, emboss, presentation, flip.
void InterferenceFrame(InterferenceState& state);

// The phase after one frame's step: p + 2 x direction, the direction
// reversing once p is above 200 or below 5, so p swings between 3 and 201.
void StepInterferencePhase(InterferenceState& state);

}  // namespace prism::scenes
