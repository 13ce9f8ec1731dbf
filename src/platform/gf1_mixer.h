#pragma once
// The GF1's work for one voice over a run of frames: fetch and interpolate
// the sample at the address, scale it by volume and pan into the stereo sum,
// then move the address and the volume ramp on, as the card does once per
// frame for each serviced voice.

#include <cstdint>

#include "platform/gf1_voice.h"

namespace prism::platform {

// left and right hold each frame's sums in 16-bit sample units: the voices
// add at unity gain, and the card clips once, after the sum.
// first_frame numbers the first of the frames since power-on; slow ramps
// step on frames that are multiples of 8, 64 or 512.
void MixVoice(Gf1Voice& voice, const std::uint8_t* memory, std::uint64_t first_frame, std::uint32_t frames,
              float* left, float* right);

// Whether a stopped, non-looping voice with its IRQ enabled sits on its
// boundary: the card keeps re-raising its IRQ then.
bool SitsOnBoundaryWithIrq(const Gf1Voice& voice);

}  // namespace prism::platform
