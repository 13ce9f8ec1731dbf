#pragma once
// The show's module as the audience hears it: loaded by the player from
// "c.s", started as the show starts it and mixed by the emulated card, in
// virtual time. Needs a booted machine (prism::testing::MachineTest).

#include <cstdint>
#include <vector>

namespace prism::artgen::testing {

struct RenderedAudio {
  std::uint32_t rate_hz = 0;        // the card's output rate; 0 when nothing came out
  std::vector<std::int16_t> frames;  // left, right, left, right, ...
  bool single_rate = true;          // false when the card changed its rate on the way

  std::size_t frame_count() const { return frames.size() / 2; }
};

// The composed module played from its start for `seconds` of machine time.
// Empty frames when the module does not load.
RenderedAudio RenderShowModule(double seconds);

// Full scale of a 16-bit sample, and a level in dB below it.
inline constexpr double kFullScale = 32768.0;

struct Levels {
  int peak = 0;            // largest magnitude over both sides
  double peak_dbfs = 0.0;  // of `peak`
  double rms_dbfs = 0.0;   // over both sides together
  std::size_t clipped = 0;  // samples at the card's clip limits
};

// Levels of the frames in [first_frame, end_frame) (clamped to the audio).
Levels MeasureLevels(const RenderedAudio& audio, std::size_t first_frame, std::size_t end_frame);

}  // namespace prism::artgen::testing
