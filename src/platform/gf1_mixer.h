#pragma once
// The GF1's work for one voice over a run of frames: fetch and interpolate
// the sample at the address, scale it by volume and pan into the stereo sum,
// then move the address and the volume ramp on, as the card does once per
// frame for each serviced voice.

#include <cstdint>
#include <optional>

#include "platform/gf1_voice.h"

namespace prism::platform {

// left and right hold each frame's sums in 16-bit sample units: the voices
// add at unity gain, and the card clips once, after the sum.
// first_frame numbers the first of the frames since power-on; slow ramps
// step on frames that are multiples of 8, 64 or 512.
void MixVoice(Gf1Voice& voice, const std::uint8_t* memory, std::uint64_t first_frame, std::uint32_t frames,
              float* left, float* right);

// What a voice whose wave and ramp both stand adds to each frame: its held
// sample at its volume, through its pan (8-bit data scaled to 16 bits).
struct HeldOutput {
  float left;
  float right;
  // Adds nothing to either sum, which is then left as it is (a -0 sum too).
  bool Silent() const { return left == 0.0f && right == 0.0f; }
};
// For such a voice: what it adds, with its IRQ noted as MixVoice notes it
// (the voice then needs no MixVoice for these frames).
HeldOutput StillOutputOf(Gf1Voice& voice, const std::uint8_t* memory);
// The same, or nothing for a voice that moves.
inline std::optional<HeldOutput> HeldOutputOf(Gf1Voice& voice, const std::uint8_t* memory) {
  if (voice.WaveRunning() || voice.RampRunning()) return std::nullopt;
  return StillOutputOf(voice, memory);
}
// Adds count held outputs, in their order, to each of frames sums: the
// same additions, in the same order, as MixVoice for each voice in turn.
void AddHeldOutputs(const HeldOutput* held, std::uint32_t count, std::uint32_t frames, float* left_sum,
                    float* right_sum);

// Whether a stopped, non-looping voice with its IRQ enabled sits on its
// boundary: the card keeps re-raising its IRQ then.
bool SitsOnBoundaryWithIrq(const Gf1Voice& voice);

}  // namespace prism::platform
